package cn.qbex.vandrel.testhost;

/** Calls libvandrel.so's JNI_OnLoad directly and returns its result. */
public final class EntryHooks {
  private EntryHooks() {}

  /** On the calling thread. */
  public static native int onLoad();

  /** On a native thread that is not attached to the JVM. */
  public static native int onLoadDetached();
}
