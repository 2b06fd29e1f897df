package cn.qbex.vandrel.testhost;

/**
 * Loads libvandrel_hooks.so: natives that call the library's exported C++
 * interface (Logger, AesUtils, RequestKit, ToolKit, ...) the way other
 * native code in a game would. Each *Hooks class declares its share.
 */
public final class Hooks {
  private static boolean loaded;

  private Hooks() {}

  /**
   * Loads the hooks. When Driver.load has not loaded libvandrel.so first, it
   * comes in as their dependency and its load hook does not run.
   */
  public static synchronized void load() {
    if (!loaded) {
      System.loadLibrary("vandrel_hooks");
      loaded = true;
    }
  }
}
