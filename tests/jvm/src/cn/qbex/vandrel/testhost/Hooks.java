package cn.qbex.vandrel.testhost;

/**
 * Loads libvandrel_hooks.so: natives that call the library's exported C++
 * interface (Logger, AesUtils, RequestKit, ToolKit, ...) the way other
 * native code in a game would. Each *Hooks class declares its share.
 */
public final class Hooks {
  private static boolean loaded;

  private Hooks() {}

  static synchronized void load() {
    if (!loaded) {
      System.loadLibrary("vandrel_hooks");
      loaded = true;
    }
  }
}
