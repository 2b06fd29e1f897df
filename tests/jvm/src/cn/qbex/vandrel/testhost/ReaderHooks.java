package cn.qbex.vandrel.testhost;

/**
 * ToolKit::ToJsonObject and RequestKit::HandleRequest as native callers use
 * them, with the value they read kept in native code under a handle, so the
 * thread that reads does nothing else: the value is described (and let go)
 * later, on any thread. An error of the JSON model arrives as an
 * IllegalStateException whose message starts with "RuntimeError: " or
 * "LogicError: ".
 */
public final class ReaderHooks {
  private ReaderHooks() {}

  /** ToolKit::ToJsonObject of the text (as standard UTF-8), kept; its handle. */
  public static native long readHeld(String text);

  /** RequestKit::HandleRequest of the request, kept; its handle. */
  public static native long handleRequestHeld(String request);

  /**
   * The kept value: ToolKit::ToJsonString's text of it, a line break, then
   * every node in order as "type start limit;" (its type and offsets).
   */
  public static native String describeHeld(long handle);

  /** Lets the kept value go (taken apart without recursion). */
  public static native void releaseHeld(long handle);
}
