package cn.qbex.vandrel.testhost;

/**
 * Deep JSON through ToolKit as native callers use it, and deep values that
 * native code puts in the common map. An error of the JSON model arrives as
 * an IllegalStateException whose message starts with "RuntimeError: " or
 * "LogicError: ".
 */
public final class NestingHooks {
  private NestingHooks() {}

  /** ToolKit::ToJsonString of ToolKit::ToJsonObject of the text (as standard UTF-8). */
  public static native String readAndWrite(String text);

  /**
   * ToolKit::ToJsonString of a value built in code: {@code depth} containers,
   * "arrays", "objects" (each holding the next under "a") or "mixed" (an
   * array outside, then objects and arrays by turns), the innermost empty.
   */
  public static native String writeNested(String shape, int depth);

  /** Sets the common map's member {@code key} to such a value, as other native code may. */
  public static native void nestInMap(String key, String shape, int depth);

  /** Removes a member of the common map. */
  public static native void dropFromMap(String key);

  /** The calling thread's stack size as the C library reports it (0 when it cannot tell). */
  public static native long stackSize();
}
