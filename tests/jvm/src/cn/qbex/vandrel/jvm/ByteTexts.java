package cn.qbex.vandrel.jvm;

import java.io.ByteArrayOutputStream;

/** Byte sequences written as literals in the suites' tables. */
final class ByteTexts {
  private ByteTexts() {}

  /** The bytes of the given values, each taken modulo 256 (0xFF is the byte -1). */
  static byte[] bytes(int... values) {
    byte[] out = new byte[values.length];
    for (int i = 0; i < values.length; i++) out[i] = (byte) values[i];
    return out;
  }

  static byte[] concat(byte[]... parts) {
    ByteArrayOutputStream out = new ByteArrayOutputStream();
    for (byte[] part : parts) out.writeBytes(part);
    return out.toByteArray();
  }
}
