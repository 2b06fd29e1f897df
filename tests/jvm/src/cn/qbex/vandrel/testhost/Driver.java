package cn.qbex.vandrel.testhost;

import android.content.Context;
import cn.qbex.vandrel.core.impl.SdkDrive;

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

  /** The common map as it stands now: getComm's JSON without its {"common":...} wrapper. */
  public static String commonMap(Context context) {
    String comm = SdkDrive.getComm(context);
    return comm.substring("{\"common\":".length(), comm.length() - 1);
  }

  /**
   * Loads the library and the hooks, runs start-up against the default host
   * answers with debug lines on, then forgets the host calls start-up made.
   * Gives the common map's JSON text after start-up.
   */
  public static String startUp(Context context) {
    loadWithHooks();
    Host.reset();
    SdkDrive.initSdkDrive(context);
    LogHooks.setDebug(true);
    String common = commonMap(context);
    Host.reset();
    return common;
  }
}
