package cn.qbex.vandrel.testhost;

/** The common map as other native code reaches it (CommMap::GetInstance, under CommMap::Mutex). */
public final class CommMapHooks {
  private CommMapHooks() {}

  /** The address CommMap::GetInstance returns. */
  public static native long address();

  public static native boolean isNull();

  /** Sets an integer member, as the start-up collection does for "os". */
  public static native void setInteger(String key, int value);

  /** Replaces the whole map with the JSON value read from the text. */
  public static native void assign(String json);
}
