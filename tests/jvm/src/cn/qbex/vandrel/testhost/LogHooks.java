package cn.qbex.vandrel.testhost;

/** The logging bridge, called from native code. */
public final class LogHooks {
  private LogHooks() {}

  public static native void d(String message);

  public static native void i(String message);

  public static native void e(String message);

  public static native void logHandler(String message);

  /** Logger::E with the message given as raw bytes (to pass a zero byte). */
  public static native void eBytes(byte[] message);

  /** Logger::E while a Java IllegalStateException is pending in the native. */
  public static native void eWhilePending(String message);

  /** Logger::E {@code times} times within one native call. */
  public static native void eRepeatedly(String message, int times);

  public static native boolean isDebug();

  public static native void setDebug(boolean on);
}
