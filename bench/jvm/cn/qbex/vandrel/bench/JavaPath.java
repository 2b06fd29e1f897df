package cn.qbex.vandrel.bench;

import java.nio.charset.StandardCharsets;
import java.security.GeneralSecurityException;
import javax.crypto.Cipher;
import javax.crypto.spec.IvParameterSpec;
import javax.crypto.spec.SecretKeySpec;
import org.json.JSONException;
import org.json.JSONObject;

/**
 * What an Android developer writes instead of the job natives: Android's
 * org.json, javax.crypto's "AES/CBC/PKCS5Padding" and a table hex codec.
 * Same sealed form: AES-128-CBC under the key text's first 16 bytes, the iv
 * those bytes reversed, PKCS#7 padding, lower-case hex.
 */
final class JavaPath {
  private static final char[] DIGITS = "0123456789abcdef".toCharArray();

  private JavaPath() {}

  /** Seals a request: parse, put "common", write, encrypt, hex. */
  static String invoke(String key, String request, JSONObject common)
      throws JSONException, GeneralSecurityException {
    JSONObject value = new JSONObject(request);
    value.put("common", common);
    byte[] plain = value.toString().getBytes(StandardCharsets.UTF_8);
    return hex(cipher(Cipher.ENCRYPT_MODE, key).doFinal(plain));
  }

  /** Opens a sealed text: hex, decrypt, the plain text. */
  static String parse(String key, String sealed) throws GeneralSecurityException {
    byte[] plain = cipher(Cipher.DECRYPT_MODE, key).doFinal(unhex(sealed));
    return new String(plain, StandardCharsets.UTF_8);
  }

  private static Cipher cipher(int mode, String key) throws GeneralSecurityException {
    byte[] keyBytes = key.getBytes(StandardCharsets.UTF_8);
    byte[] iv = new byte[16];
    for (int i = 0; i < 16; ++i) iv[i] = keyBytes[15 - i];
    Cipher cipher = Cipher.getInstance("AES/CBC/PKCS5Padding");
    cipher.init(mode, new SecretKeySpec(keyBytes, 0, 16, "AES"), new IvParameterSpec(iv));
    return cipher;
  }

  static String hex(byte[] bytes) {
    char[] text = new char[bytes.length * 2];
    for (int i = 0; i < bytes.length; ++i) {
      text[2 * i] = DIGITS[(bytes[i] >> 4) & 15];
      text[2 * i + 1] = DIGITS[bytes[i] & 15];
    }
    return new String(text);
  }

  static byte[] unhex(String text) {
    byte[] bytes = new byte[text.length() / 2];
    for (int i = 0; i < bytes.length; ++i) {
      int high = Character.digit(text.charAt(2 * i), 16);
      int low = Character.digit(text.charAt(2 * i + 1), 16);
      if (high < 0 || low < 0) throw new IllegalArgumentException("not hex");
      bytes[i] = (byte) (high << 4 | low);
    }
    return bytes;
  }
}
