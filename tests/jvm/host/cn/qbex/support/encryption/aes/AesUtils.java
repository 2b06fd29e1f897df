package cn.qbex.support.encryption.aes;

import cn.qbex.vandrel.testhost.Host;

/** Stand-in for the host's own Java cipher. */
public final class AesUtils {
  private AesUtils() {}

  public static String encrypt(String first, String second) {
    return (String) Host.call("AesUtils", "encrypt", "AesUtils.encrypt", first, second);
  }

  public static String decrypt(String first, String second) {
    return (String) Host.call("AesUtils", "decrypt", "AesUtils.decrypt", first, second);
  }
}
