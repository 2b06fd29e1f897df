package cn.qbex.support.encryption.aes;

import cn.qbex.vandrel.testhost.Host;

/** A host cipher that has decrypt but lost encrypt. */
public final class AesUtils {
  private AesUtils() {}

  public static String decrypt(String first, String second) {
    return (String) Host.call("AesUtils", "decrypt", "AesUtils.decrypt", first, second);
  }
}
