package cn.qbex.vandrel.testhost;

import android.content.Context;

/** Loads libvandrel.so (once per JVM) and hands out a stand-in context. */
public final class Driver {
  private static boolean loaded;

  private Driver() {}

  public static synchronized void load() {
    if (!loaded) {
      System.loadLibrary("vandrel");
      loaded = true;
    }
  }

  /** Loads the library and the test hooks bound to its exported interface. */
  public static synchronized void loadWithHooks() {
    load();
    Hooks.load();
  }

  public static Context context() {
    return new Context();
  }
}
