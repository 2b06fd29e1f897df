package cn.qbex.vandrel.testhost;

/** ToolKit's conversions between Java strings and native text, called from native code. */
public final class ToolKitHooks {
  private ToolKitHooks() {}

  /** ToolKit::GetJString of the bytes read as a C text (up to a zero byte); null passes a null text. */
  public static native String getJString(byte[] text);

  /** The bytes of ToolKit::JString2String. */
  public static native byte[] jString2String(String text);

  /** ToolKit::GetJByteArray of the bytes read as a C text. */
  public static native byte[] getJByteArray(byte[] text);

  /** JString2String, GetJString and JString2String again, {@code times} times in one native call. */
  public static native boolean roundTripRepeatedly(String text, int times);
}
