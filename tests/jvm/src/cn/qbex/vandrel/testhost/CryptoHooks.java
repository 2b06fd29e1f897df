package cn.qbex.vandrel.testhost;

/** The payload cipher (AesUtils), called from native code. */
public final class CryptoHooks {
  private CryptoHooks() {}

  /** AesUtils::Encrypt of the text's bytes (up to a zero byte) under the key text. */
  public static native byte[] encrypt(byte[] text, byte[] key);

  /** AesUtils::Decrypt; the plain text up to its terminating zero byte. */
  public static native byte[] decrypt(byte[] hex, byte[] key);

  /** AesUtils::Encrypt2: the host's own Java cipher. */
  public static native String encrypt2(String first, String second);

  public static native String decrypt2(String first, String second);

  public static native void encrypt2Repeatedly(int times);
}
