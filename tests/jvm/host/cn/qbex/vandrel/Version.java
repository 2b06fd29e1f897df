package cn.qbex.vandrel;

/** Stand-in SDK version constants (not final, so tests can script them). */
public final class Version {
  public static String SERVER_VERSION = "5.0.2";
  public static String VERSION_NAME = "5.0.2.13";

  private Version() {}
}
