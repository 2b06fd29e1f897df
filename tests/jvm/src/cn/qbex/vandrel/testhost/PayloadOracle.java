package cn.qbex.vandrel.testhost;

import java.nio.charset.StandardCharsets;
import java.security.GeneralSecurityException;
import java.util.Arrays;
import java.util.HexFormat;
import javax.crypto.Cipher;
import javax.crypto.spec.IvParameterSpec;
import javax.crypto.spec.SecretKeySpec;

/**
 * The sealed payload form rebuilt with javax.crypto: AES/CBC/PKCS5Padding
 * under the key text's first 16 bytes, with those bytes reversed as the IV,
 * as lower-case hex. Key texts are read as UTF-8 (the same bytes as the
 * runtime's modified UTF-8 for characters of the Basic Multilingual Plane
 * other than U+0000).
 */
public final class PayloadOracle {
  private PayloadOracle() {}

  public static String seal(String plain, String key) {
    return HexFormat.of().formatHex(run(Cipher.ENCRYPT_MODE, plain.getBytes(StandardCharsets.UTF_8), key));
  }

  public static String open(String hex, String key) {
    return new String(run(Cipher.DECRYPT_MODE, HexFormat.of().parseHex(hex), key), StandardCharsets.UTF_8);
  }

  private static byte[] run(int mode, byte[] input, String key) {
    return cbc(mode, "AES/CBC/PKCS5Padding", input, key.getBytes(StandardCharsets.UTF_8));
  }

  /**
   * AES-128-CBC in the given transformation ("AES/CBC/PKCS5Padding" or
   * "AES/CBC/NoPadding") under the first 16 bytes of a key text given as
   * bytes, with those bytes reversed as the IV: for keys that are not UTF-8
   * text, and for payloads padded some other way.
   */
  public static byte[] cbc(int mode, String transformation, byte[] input, byte[] keyText) {
    byte[] keyBytes = Arrays.copyOf(keyText, 16);
    byte[] iv = new byte[16];
    for (int i = 0; i < 16; i++) iv[i] = keyBytes[15 - i];
    try {
      Cipher cipher = Cipher.getInstance(transformation);
      cipher.init(mode, new SecretKeySpec(keyBytes, "AES"), new IvParameterSpec(iv));
      return cipher.doFinal(input);
    } catch (GeneralSecurityException e) {
      throw new AssertionError(e);
    }
  }
}
