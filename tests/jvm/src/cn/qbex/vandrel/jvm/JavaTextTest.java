package cn.qbex.vandrel.jvm;

import static cn.qbex.vandrel.jvm.ByteTexts.bytes;
import static cn.qbex.vandrel.jvm.ByteTexts.concat;
import static org.junit.jupiter.api.Assertions.assertAll;
import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;

import android.content.Context;
import cn.qbex.vandrel.core.impl.SdkDrive;
import cn.qbex.vandrel.testhost.CommMapHooks;
import cn.qbex.vandrel.testhost.Driver;
import cn.qbex.vandrel.testhost.PayloadOracle;
import cn.qbex.vandrel.testhost.ToolKitHooks;
import java.io.ByteArrayOutputStream;
import java.io.DataOutputStream;
import java.io.IOException;
import java.io.UncheckedIOException;
import java.nio.charset.StandardCharsets;
import java.util.Arrays;
import java.util.HexFormat;
import java.util.List;
import java.util.Random;
import java.util.concurrent.atomic.AtomicLong;
import javax.crypto.Cipher;
import org.junit.jupiter.api.AfterAll;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;

/**
 * The library's JNI text conversions, which no longer call Java, against the
 * JDK's own: every Java string gives the bytes String.getBytes(UTF_8) gives
 * (up to its first U+0000), every byte text the string new String(bytes,
 * UTF_8) makes (up to its first zero byte), over every short input, every
 * place a chunk or a vector group ends, and random and adversarial texts.
 * ToolKit's exported conversions are the library's own road (the job and
 * parameter natives read and make their strings through the same code).
 */
class JavaTextTest {
  static final String KEY = "0123456789abcdef";
  /** Characters the library reads out of the JVM at a time. */
  static final int CHUNK = 1024;
  /** Strings up to this many characters are read in one critical region, longer ones by regions. */
  static final int CRITICAL = 1 << 20;

  static final AtomicLong STRINGS = new AtomicLong();
  static final AtomicLong TEXTS = new AtomicLong();

  @BeforeAll
  static void load() {
    Driver.loadWithHooks();
  }

  @AfterAll
  static void figures() {
    Figures.add("JNI text conversions checked against the JDK: " + STRINGS.get() + " Java strings, " + TEXTS.get()
        + " byte texts");
  }

  static byte[] upToZero(byte[] bytes) {
    int end = 0;
    while (end < bytes.length && bytes[end] != 0) end++;
    return Arrays.copyOf(bytes, end);
  }

  /** JString2String agrees with getBytes; a failure shows where they part. */
  static void encodesAsTheJdk(String text) {
    byte[] expected = upToZero(text.getBytes(StandardCharsets.UTF_8));
    byte[] actual = ToolKitHooks.jString2String(text);
    STRINGS.incrementAndGet();
    if (!Arrays.equals(expected, actual)) {
      int at = Arrays.mismatch(expected, actual);
      throw new AssertionError("the string " + window(text, 0, 40) + " (" + text.length() + " characters) gives "
          + hex(actual, at) + " where the JDK gives " + hex(expected, at) + ", byte " + at);
    }
  }

  /** GetJString agrees with new String(bytes, UTF_8) of the bytes up to a zero. */
  static void decodesAsTheJdk(byte[] bytes) {
    String expected = new String(upToZero(bytes), StandardCharsets.UTF_8);
    String actual = ToolKitHooks.getJString(bytes);
    TEXTS.incrementAndGet();
    if (!expected.equals(actual)) {
      int at = 0;
      while (at < Math.min(expected.length(), actual.length()) && expected.charAt(at) == actual.charAt(at)) at++;
      throw new AssertionError("the bytes " + hex(bytes, 0) + " (" + bytes.length + ") give " + window(actual, at, 8)
          + " where the JDK gives " + window(expected, at, 8) + ", character " + at);
    }
  }

  /** A few bytes of a text from `at` on, in hex. */
  static String hex(byte[] bytes, int at) {
    int from = Math.max(0, Math.min(at, bytes.length) - 4);
    return "[" + from + "] " + HexFormat.of().formatHex(bytes, from, Math.min(bytes.length, from + 24));
  }

  /** A few characters of a string from `at` on, non-ASCII ones escaped. */
  static String window(String text, int at, int count) {
    int from = Math.max(0, Math.min(at, text.length()) - 4);
    return "[" + from + "] \"" + escape(text.substring(from, Math.min(text.length(), from + count))) + "\"";
  }

  static String escape(String text) {
    StringBuilder out = new StringBuilder();
    for (char c : text.toCharArray()) {
      if (c >= 0x20 && c < 0x7F) {
        out.append(c);
      } else {
        out.append(String.format("\\u%04x", (int) c));
      }
    }
    return out.toString();
  }

  /** Bytes that begin, continue or break UTF-8 sequences, and ASCII. */
  static final int[] INTERESTING = {0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC1, 0xC2, 0xDF, 0xE0,
      0xE1, 0xEC, 0xED, 0xEE, 0xEF, 0xF0, 0xF1, 0xF3, 0xF4, 0xF5, 0xF7, 0xF8, 0xFF};

  // --- byte texts to Java strings ---

  @Test
  void everyTextOfOneAndTwoBytesDecodesAsTheJdk() {
    for (int a = 0; a < 256; a++) {
      decodesAsTheJdk(bytes(a));
      for (int b = 0; b < 256; b++) decodesAsTheJdk(bytes(a, b));
    }
  }

  @Test
  void everySequenceOfInterestingBytesDecodesAsTheJdkAtTheEndAndInside() {
    byte[] before = "0123456789abc".getBytes(StandardCharsets.US_ASCII);  // 13: across a group of 16
    byte[] after = "ABCDEFGHIJKLMNOP".getBytes(StandardCharsets.US_ASCII);
    for (int a : INTERESTING) {
      for (int b : INTERESTING) {
        for (int c : INTERESTING) {
          decodesAsTheJdk(bytes(a, b, c));
          decodesAsTheJdk(concat(before, bytes(a, b, c), after));
          if (a < 0xF0) continue;
          for (int d : INTERESTING) {
            decodesAsTheJdk(bytes(a, b, c, d));
            decodesAsTheJdk(concat(before, bytes(a, b, c, d), after));
          }
        }
      }
    }
  }

  @Test
  void randomByteTextsDecodeAsTheJdk() {
    Random random = new Random(11);
    for (int round = 0; round < 20_000; round++) {
      byte[] text = new byte[random.nextInt(80)];
      for (int i = 0; i < text.length; i++) {
        text[i] = (byte) switch (random.nextInt(4)) {
          case 0 -> 'a' + random.nextInt(26);
          case 1 -> INTERESTING[random.nextInt(INTERESTING.length)];
          case 2 -> 0x80 + random.nextInt(0x40);
          default -> random.nextInt(256);
        };
      }
      decodesAsTheJdk(text);
    }
  }

  /** Long texts: runs of ASCII with a character of every width and a broken one at every place of a group. */
  @Test
  void longTextsDecodeAsTheJdk() {
    byte[][] characters = {"é".getBytes(StandardCharsets.UTF_8), "中".getBytes(StandardCharsets.UTF_8),
        "\uD83D\uDE00".getBytes(StandardCharsets.UTF_8), bytes(0xED, 0xA0, 0x80), bytes(0xF0, 0x9F), bytes(0xFF)};
    for (int at = 0; at < 40; at++) {
      for (byte[] character : characters) {
        byte[] text = new byte[5000];
        Arrays.fill(text, (byte) 'x');
        System.arraycopy(character, 0, text, at, character.length);
        System.arraycopy(character, 0, text, text.length - 40 + at - character.length + 1, character.length);
        decodesAsTheJdk(text);
      }
    }
    Random random = new Random(12);
    StringBuilder mixed = new StringBuilder();
    while (mixed.length() < 200_000) {
      mixed.append("x".repeat(random.nextInt(50))).append(new String(Character.toChars(random.nextInt(0x10FFFF))));
    }
    decodesAsTheJdk(mixed.toString().getBytes(StandardCharsets.UTF_8));
  }

  // --- Java strings to byte texts ---

  @Test
  void everyCharacterAloneAndInsideAsciiEncodesAsTheJdk() {
    for (int unit = 0; unit <= 0xFFFF; unit++) {
      String alone = String.valueOf((char) unit);
      encodesAsTheJdk(alone);
      encodesAsTheJdk("0123456789abc" + alone + "0123456789abcdefg");
    }
  }

  @Test
  void surrogatesInEveryArrangementEncodeAsTheJdk() {
    for (int high = 0xD800; high <= 0xDBFF; high += 3) {
      for (int low = 0xDC00; low <= 0xDFFF; low += 61) {
        String pair = "" + (char) high + (char) low;
        encodesAsTheJdk(pair);
        encodesAsTheJdk(pair.charAt(1) + "" + pair.charAt(0));
        encodesAsTheJdk("a" + pair.charAt(0) + pair.charAt(0) + pair.charAt(1));
        encodesAsTheJdk(pair + pair.charAt(0));
      }
    }
  }

  @Test
  void randomStringsEncodeAsTheJdk() {
    Random random = new Random(13);
    char[] pieces = {'a', 'é', '中', '\uD800', '\uDBFF', '\uDC00', '\uDFFF', '\uFFFD', '\uFFFF', '\u0080', '\u07FF',
        '\u0800'};
    for (int round = 0; round < 20_000; round++) {
      char[] text = new char[random.nextInt(60)];
      for (int i = 0; i < text.length; i++) {
        text[i] = random.nextBoolean() ? pieces[random.nextInt(pieces.length)] : (char) random.nextInt(0x10000);
        if (text[i] == 0) text[i] = 'z';
      }
      encodesAsTheJdk(new String(text));
    }
  }

  /**
   * The library reads a string 1024 characters at a time (out of one
   * critical region up to a Mi characters, by GetStringRegion beyond): a pair across the
   * end of a chunk is read whole, a lone high surrogate at the end of one is
   * still alone, and a U+0000 anywhere ends the text.
   */
  @Test
  void chunkEndsChangeNothing() {
    for (int end : new int[] {CHUNK, 2 * CHUNK, 3 * CHUNK}) {
      for (int at = end - 3; at <= end + 2; at++) {
        String before = "x".repeat(at);
        String after = "y".repeat(3 * CHUNK + 10 - at);
        encodesAsTheJdk(before + "\uD83D\uDE00" + after);
        encodesAsTheJdk(before + "\uD83D" + after);
        encodesAsTheJdk(before + "\uDE00" + after);
        encodesAsTheJdk(before + "\uD83D\uD83D\uDE00" + after);
        encodesAsTheJdk(before + "\u0000" + after);
        encodesAsTheJdk(before + "中\uD83D");
        encodesAsTheJdk(before + "\uD83D\uDE00");
      }
    }
    encodesAsTheJdk("\u4E2D".repeat(100_000) + "\uD83D\uDE00".repeat(50_000));
    // Either side of the bound between the critical region and the regions.
    for (int length : new int[] {CRITICAL, CRITICAL + 1}) {
      String pair = "x".repeat(CHUNK - 1) + "\uD83D\uDE00";
      encodesAsTheJdk(pair + "y".repeat(length - pair.length() - 2) + "\uD83D\uDE00");
      encodesAsTheJdk(pair + "y".repeat(length - pair.length() - 1) + "\uD83D");
    }
  }

  @Test
  void aNullStringIsTheEmptyText() {
    assertArrayEquals(new byte[0], ToolKitHooks.jString2String(null));
    assertEquals("", ToolKitHooks.getJString(null));
  }

  // --- the natives' own roads ---

  /** getParam makes its result from the member's every byte: a zero byte becomes U+0000. */
  @Test
  void getParamGivesEveryCharacterOfAMemberAsTheJdkDecodesIt() {
    Context context = Driver.context();
    CommMapHooks.assign("{\"z\":\"a\\u0000b\\u00e9\\ud83d\\ude00\",\"l\":\"" + "\\u4e2d".repeat(5000) + "\"}");
    assertAll(
        () -> assertEquals("a\u0000b\u00e9\uD83D\uDE00", SdkDrive.getParam("z")),
        () -> assertEquals("\u4E2D".repeat(5000), SdkDrive.getParam("l")),
        () -> assertEquals("{\"common\":{\"l\":\"" + "\\u4e2d".repeat(5000) + "\",\"z\":\"a\\u0000b\\u00e9\\ud83d\\ude00\"}}",
            SdkDrive.getComm(context)));
  }

  /** The runtime's modified UTF-8, as DataOutputStream.writeUTF writes it. */
  static byte[] modifiedUtf8(String text) {
    ByteArrayOutputStream bytes = new ByteArrayOutputStream();
    try (DataOutputStream out = new DataOutputStream(bytes)) {
      out.writeUTF(text);
    } catch (IOException e) {
      throw new UncheckedIOException(e);
    }
    byte[] all = bytes.toByteArray();
    return Arrays.copyOfRange(all, 2, all.length);
  }

  /** The key is the first 16 bytes of its modified UTF-8, however they are made up and however long it is. */
  @Test
  void aKeyIsTheFirstSixteenBytesOfItsModifiedUtf8() {
    Context context = Driver.context();
    List<String> keys = List.of("\uD83D\uDE00".repeat(4), "\u0000".repeat(8), "\u0000".repeat(7) + "ab",
        "\uD800\uDC00\uD800abcdefghij", "é".repeat(7) + "ab", "中".repeat(5) + "x", "中".repeat(6),
        "a".repeat(15) + "\uD83D\uDE00", "x".repeat(16) + "\u0000".repeat(10_000));
    for (String key : keys) {
      byte[] keyBytes = modifiedUtf8(key);
      String sealed = SdkDrive.invokeJob(context, key, "{}");
      String expected = "{\"common\":" + Driver.commonMap(context) + "}";
      byte[] plain = PayloadOracle.cbc(Cipher.DECRYPT_MODE, "AES/CBC/PKCS5Padding", HexFormat.of().parseHex(sealed),
          keyBytes);
      assertEquals(expected, new String(plain, StandardCharsets.UTF_8), escape(key));
      String response = HexFormat.of().formatHex(PayloadOracle.cbc(Cipher.ENCRYPT_MODE, "AES/CBC/PKCS5Padding",
          "{\"code\":1}".getBytes(StandardCharsets.UTF_8), keyBytes));
      assertEquals("{\"code\":1}", SdkDrive.parseJob(context, key, response), escape(key));
    }
    // Fifteen bytes of key: nothing is sealed or opened.
    assertEquals("", SdkDrive.invokeJob(context, "é".repeat(7) + "a", "{}"));
  }

  /**
   * parseJob reads the sealed text's digits out of the string: a character
   * that is no hex digit, also one whose low byte would be one, opens to
   * nothing wherever it stands, and a long text opens whole.
   */
  @Test
  void parseJobReadsEveryDigitOfTheSealedString() {
    Context context = Driver.context();
    String plain = "{\"msg\":\"" + "ok ".repeat(3000) + "\"}";
    String sealed = PayloadOracle.seal(plain, KEY);
    assertEquals(plain, SdkDrive.parseJob(context, KEY, sealed));
    // Digits either side of the bound between the critical region and the regions.
    for (int length : new int[] {CRITICAL - 64, CRITICAL + 64}) {
      String longPlain = "{\"msg\":\"" + "k".repeat(length / 2 - 64) + "\"}";
      String longSealed = PayloadOracle.seal(longPlain, KEY);
      assertEquals(longPlain, SdkDrive.parseJob(context, KEY, longSealed), longSealed.length() + " digits");
      String broken = longSealed.substring(0, longSealed.length() - 40) + 'g' + longSealed.substring(longSealed.length() - 39);
      assertEquals("", SdkDrive.parseJob(context, KEY, broken), longSealed.length() + " digits, one not hex");
    }
    for (int at : new int[] {0, 1, CHUNK - 1, CHUNK, CHUNK + 1, 2 * CHUNK, sealed.length() - 32, sealed.length() - 1}) {
      for (char bad : new char[] {'\u0130', '\u0161', '\u8030', '\uFF41', '\u0000', 'g', '\uD800'}) {
        String broken = sealed.substring(0, at) + bad + sealed.substring(at + 1);
        assertEquals("", SdkDrive.parseJob(context, KEY, broken), "character " + (int) bad + " at " + at);
      }
    }
  }
}
