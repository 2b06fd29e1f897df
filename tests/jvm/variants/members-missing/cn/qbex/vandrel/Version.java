package cn.qbex.vandrel;

/** SERVER_VERSION of another type, VERSION_NAME absent. */
public final class Version {
  public static int SERVER_VERSION = 5;

  private Version() {}
}
