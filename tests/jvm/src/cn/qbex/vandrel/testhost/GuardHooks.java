package cn.qbex.vandrel.testhost;

/** A native body that fails in C++ ("bad_alloc", "logic", "deep", "unknown"; else "ok"), under the native guard. */
public final class GuardHooks {
  private GuardHooks() {}

  public static native String fail(String kind);
}
