package cn.qbex.vandrel.jvm;

import static cn.qbex.vandrel.jvm.ByteTexts.bytes;
import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertTrue;

import cn.qbex.vandrel.testhost.Driver;
import cn.qbex.vandrel.testhost.ToolKitHooks;
import java.nio.charset.StandardCharsets;
import java.util.Arrays;
import java.util.stream.Stream;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;

/** ToolKit's JNI text conversions, against the JDK's own UTF-8 encoder and decoder. */
class ToolKitTest {
  @BeforeEach
  void load() {
    Driver.loadWithHooks();
  }

  static byte[] upToZero(byte[] bytes) {
    int end = 0;
    while (end < bytes.length && bytes[end] != 0) end++;
    return Arrays.copyOf(bytes, end);
  }

  static Stream<Arguments> nativeTexts() {
    return Stream.of(
        Arguments.of("ascii", bytes('a', 'b', 'c'), "abc"),
        Arguments.of("two-byte character", bytes(0xC3, 0xA9), "\u00E9"),
        Arguments.of("four-byte character", bytes(0xF0, 0x9F, 0x98, 0x80), "\uD83D\uDE00"),
        Arguments.of("byte that is not UTF-8", bytes('a', 0xFF), "a\uFFFD"),
        Arguments.of("cut sequence", bytes(0xE4, 0xB8), "\uFFFD"),
        Arguments.of("empty", bytes(), ""),
        Arguments.of("ends at zero byte", bytes('a', 'b', 0, 'c'), "ab"));
  }

  @ParameterizedTest(name = "{0}")
  @MethodSource("nativeTexts")
  void getJStringDecodesUtf8UpToTheFirstZeroByte(String name, byte[] text, String expected) {
    assertEquals(expected, new String(upToZero(text), StandardCharsets.UTF_8), "the row agrees with the JDK");
    assertEquals(expected, ToolKitHooks.getJString(text));
  }

  @Test
  void getJStringOfANullTextIsEmpty() {
    assertEquals("", ToolKitHooks.getJString(null));
  }

  static Stream<Arguments> javaTexts() {
    return Stream.of(
        Arguments.of("ascii", "abc", bytes('a', 'b', 'c')),
        Arguments.of("two-byte character", "\u00E9", bytes(0xC3, 0xA9)),
        Arguments.of("outside the BMP", "\uD83D\uDE00", bytes(0xF0, 0x9F, 0x98, 0x80)),
        Arguments.of("lone surrogate", "x\uDBFF", bytes('x', '?')),
        Arguments.of("U+0000 inside", "a\u0000b", bytes('a')),
        Arguments.of("empty", "", bytes()),
        Arguments.of("long", "\u4E2D".repeat(100_000), "\u4E2D".repeat(100_000).getBytes(StandardCharsets.UTF_8)));
  }

  @ParameterizedTest(name = "{0}")
  @MethodSource("javaTexts")
  void jString2StringGivesStandardUtf8UpToTheFirstU0000(String name, String text, byte[] expected) {
    assertArrayEquals(expected, upToZero(text.getBytes(StandardCharsets.UTF_8)), "the row agrees with the JDK");
    assertArrayEquals(expected, ToolKitHooks.jString2String(text));
  }

  @Test
  void jString2StringOfNullIsEmpty() {
    assertArrayEquals(new byte[0], ToolKitHooks.jString2String(null));
  }

  @Test
  void getJByteArrayIsAlwaysNull() {
    assertNull(ToolKitHooks.getJByteArray(bytes('a', 'b')));
    assertNull(ToolKitHooks.getJByteArray(bytes()));
  }

  @Test
  void manyConversionsInOneNativeCallGiveBackTheirReferences() {
    assertTrue(ToolKitHooks.roundTripRepeatedly("\u00E9\uD83D\uDE00", 500));
  }
}
