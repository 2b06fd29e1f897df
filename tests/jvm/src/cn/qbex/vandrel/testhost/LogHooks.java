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

  public static native boolean isDebug();

  public static native void setDebug(boolean on);
}
