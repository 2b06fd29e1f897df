package cn.qbex.vandrel.jvm;

import static org.junit.jupiter.api.Assertions.assertAll;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import cn.qbex.vandrel.core.impl.SdkDrive;
import cn.qbex.vandrel.testhost.ChildJvm;
import cn.qbex.vandrel.testhost.CommMapHooks;
import cn.qbex.vandrel.testhost.Driver;
import cn.qbex.vandrel.testhost.Scenario;
import java.math.BigDecimal;
import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.concurrent.CyclicBarrier;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.Future;
import java.util.concurrent.TimeUnit;
import java.util.stream.Stream;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;

/**
 * setParam, getParam and getComm on the common map. Tests in this JVM share
 * one map, so each uses keys of its own; what needs a map nothing has touched
 * runs in a child JVM.
 */
class ParamNativesTest {
  private static final String ANDROID_ID = "a1b2c3d4e5f60718";

  @BeforeEach
  void load() {
    Driver.loadWithHooks();
  }

  static String comm() {
    return SdkDrive.getComm(Driver.context());
  }

  /** One member of getComm's map, as MiniJson reads it: a String, a BigDecimal, MiniJson.NULL. */
  static Object member(String key) {
    return ProfileTest.member(comm(), key);
  }

  // --- a map nothing has touched (child JVMs) ---

  static void untouchedMap() {
    Driver.loadWithHooks();
    long address = CommMapHooks.address();
    Scenario.report("sameInstance", address == CommMapHooks.address());
    Scenario.report("nullAtFirst", CommMapHooks.isNull());
    Scenario.report("comm", comm());
    Scenario.report("nullAfterCopy", CommMapHooks.isNull());
    Scenario.report("missing", "[" + SdkDrive.getParam("never_set") + "]");
    Scenario.report("commAfterRead", comm());
    Scenario.report("sameAfterUse", address == CommMapHooks.address());
  }

  @Test
  void untouchedMapIsNullUntilOneKeyIsRead() {
    ChildJvm.Result child = ChildJvm.create().run(ParamNativesTest.class, "untouchedMap");
    assertAll(
        () -> assertEquals("true", child.fact("sameInstance")),
        () -> assertEquals("true", child.fact("nullAtFirst")),
        () -> assertEquals("{\"common\":null}", child.fact("comm")),
        () -> assertEquals("true", child.fact("nullAfterCopy")),
        () -> assertEquals("[]", child.fact("missing")),
        () -> assertEquals("{\"common\":{\"never_set\":null}}", child.fact("commAfterRead")),
        () -> assertEquals("true", child.fact("sameAfterUse")));
  }

  static void emptyDeviceIdBeforeStart() {
    Driver.load();
    SdkDrive.setParam("device_id", "");
    Scenario.report("comm", comm());
  }

  @Test
  void emptyDeviceIdBeforeStartAddsNullAndroidIdAndCountsAsSame() {
    ChildJvm.Result child = ChildJvm.create().run(ParamNativesTest.class, "emptyDeviceIdBeforeStart");
    assertEquals("{\"common\":{\"android_id\":null,\"device_id\":\"\",\"id_type\":1}}", child.fact("comm"));
  }

  static void nullTexts() {
    Driver.load();
    SdkDrive.setParam(null, "under the empty key");
    SdkDrive.setParam("null_value", null);
    SdkDrive.setParam("cut\u0000here", "v");
    Scenario.report("nullKeyRead", SdkDrive.getParam(null));
    Scenario.report("emptyKeyRead", SdkDrive.getParam(""));
    Scenario.report("nullValueRead", "[" + SdkDrive.getParam("null_value") + "]");
    Scenario.report("comm", comm());
  }

  @Test
  void nullKeyAndValueAreEmptyTextAndKeysEndAtU0000() {
    ChildJvm.Result child = ChildJvm.create().run(ParamNativesTest.class, "nullTexts");
    assertAll(
        () -> assertEquals("under the empty key", child.fact("nullKeyRead")),
        () -> assertEquals("under the empty key", child.fact("emptyKeyRead")),
        () -> assertEquals("[]", child.fact("nullValueRead")),
        () -> assertEquals("{\"common\":{\"\":\"under the empty key\",\"cut\":\"v\",\"null_value\":\"\"}}",
            child.fact("comm")));
  }

  // --- device_id and id_type ---

  static Stream<Arguments> deviceIds() {
    return Stream.of(
        Arguments.of("same bytes", ANDROID_ID, "1"),
        Arguments.of("other letter case", ANDROID_ID.toUpperCase(), "0"),
        Arguments.of("one byte longer", ANDROID_ID + "9", "0"),
        Arguments.of("one byte shorter", ANDROID_ID.substring(1), "0"),
        Arguments.of("empty", "", "0"),
        Arguments.of("another identifier", "ffffffffffffffff", "0"));
  }

  @ParameterizedTest(name = "{0}")
  @MethodSource("deviceIds")
  void deviceIdRecordsWhetherItIsTheAndroidId(String name, String deviceId, String idType) {
    SdkDrive.setParam("android_id", ANDROID_ID);
    SdkDrive.setParam("device_id", deviceId);
    assertAll(
        () -> assertEquals(idType, SdkDrive.getParam("id_type")),
        () -> assertEquals(new BigDecimal(idType), member("id_type"), "an integer, not a string"),
        () -> assertEquals(deviceId, SdkDrive.getParam("device_id")));
  }

  @Test
  void idTypeIsNotRecomputedWhenTheAndroidIdChanges() {
    SdkDrive.setParam("android_id", ANDROID_ID);
    SdkDrive.setParam("device_id", ANDROID_ID);
    SdkDrive.setParam("android_id", "changed later");
    assertEquals("1", SdkDrive.getParam("id_type"));
  }

  static Stream<String> nearDeviceIdKeys() {
    return Stream.of("Device_id", "DEVICE_ID", "device_i", "device_idx", "device_id ", " device_id");
  }

  @ParameterizedTest(name = "\"{0}\"")
  @MethodSource("nearDeviceIdKeys")
  void keysThatOnlyResembleDeviceIdAreOrdinary(String key) {
    SdkDrive.setParam("android_id", ANDROID_ID);
    SdkDrive.setParam("device_id", "not the android id");
    SdkDrive.setParam(key, ANDROID_ID);
    assertAll(
        () -> assertEquals("0", SdkDrive.getParam("id_type")),
        () -> assertEquals(ANDROID_ID, SdkDrive.getParam(key)),
        () -> assertEquals("not the android id", SdkDrive.getParam("device_id")));
  }

  // --- members and their types ---

  @Test
  void setParamTurnsAnIntegerMemberIntoAString() {
    CommMapHooks.setInteger("os", 1);
    assertEquals(MiniJson.number(1), member("os"));
    assertEquals("1", SdkDrive.getParam("os"));
    SdkDrive.setParam("os", "1");
    assertEquals("1", member("os"));
    assertEquals("1", SdkDrive.getParam("os"));
  }

  @Test
  void getParamGivesTheDigitsOfANegativeInteger() {
    CommMapHooks.setInteger("negative_number", -2147483648);
    assertEquals("-2147483648", SdkDrive.getParam("negative_number"));
  }

  @Test
  void getParamOfAMissingKeyAddsItAsNull() {
    assertEquals("", SdkDrive.getParam("read_before_set"));
    assertEquals(MiniJson.NULL, member("read_before_set"));
    SdkDrive.setParam("read_before_set", "now set");
    assertEquals("now set", member("read_before_set"));
  }

  @Test
  void settingAKeyTwiceKeepsTheSecondValue() {
    SdkDrive.setParam("twice", "first");
    SdkDrive.setParam("twice", "second");
    assertEquals("second", SdkDrive.getParam("twice"));
  }

  @Test
  void getCommWritesMembersInByteOrderOfTheirKeys() {
    SdkDrive.setParam("order_b", "2");
    SdkDrive.setParam("order_B", "1");
    SdkDrive.setParam("order_ab", "3");
    SdkDrive.setParam("order_a", "4");
    String comm = comm();
    int[] at = Stream.of("\"order_B\"", "\"order_a\"", "\"order_ab\"", "\"order_b\"").mapToInt(comm::indexOf).toArray();
    assertTrue(at[0] >= 0 && at[0] < at[1] && at[1] < at[2] && at[2] < at[3], comm);
  }

  // --- texts through the map ---

  /** What the map keeps of a Java string: its UTF-8 bytes up to the first U+0000, decoded again. */
  static String kept(String value) {
    byte[] bytes = value.getBytes(StandardCharsets.UTF_8);
    int end = 0;
    while (end < bytes.length && bytes[end] != 0) end++;
    return new String(Arrays.copyOf(bytes, end), StandardCharsets.UTF_8);
  }

  static Stream<Arguments> texts() {
    return Stream.of(
        Arguments.of("outside the BMP", "\uD83D\uDE00", "\uD83D\uDE00"),
        Arguments.of("mixed planes", "a\uD83D\uDE00b\u4E2D\uFFFF", "a\uD83D\uDE00b\u4E2D\uFFFF"),
        Arguments.of("two-byte character", "\u00E9", "\u00E9"),
        Arguments.of("empty", "", ""),
        Arguments.of("lone high surrogate", "a\uD800b", "a?b"),
        Arguments.of("lone low surrogate", "\uDC00", "?"),
        Arguments.of("surrogates in the wrong order", "\uDE00\uD83D", "??"),
        Arguments.of("U+0000 inside", "ab\u0000cd", "ab"),
        Arguments.of("U+0000 first", "\u0000cd", ""));
  }

  @ParameterizedTest(name = "{0}")
  @MethodSource("texts")
  void getParamGivesBackWhatSetParamKept(String name, String value, String expected) {
    assertEquals(expected, kept(value), "the row agrees with Java's own encoder");
    String key = "text " + name;
    SdkDrive.setParam(key, value);
    assertEquals(expected, SdkDrive.getParam(key));
  }

  @Test
  void getCommEscapesACharacterOutsideTheBmpAsASurrogatePair() {
    SdkDrive.setParam("smile", "\uD83D\uDE00\u4E2D");
    assertTrue(comm().contains("\"smile\":\"\\ud83d\\ude00\\u4e2d\""), comm());
  }

  // --- threads ---

  @Test
  void eightThreadsOnTheirOwnKeysSeeTheirOwnValues() throws Exception {
    final int threads = 8;
    final int rounds = 1000;
    CyclicBarrier start = new CyclicBarrier(threads);
    ExecutorService pool = Executors.newFixedThreadPool(threads);
    try {
      List<Future<List<String>>> results = new ArrayList<>();
      for (int t = 0; t < threads; t++) {
        final int thread = t;
        results.add(pool.submit(() -> {
          start.await();
          List<String> wrong = new ArrayList<>();
          for (int i = 0; i < rounds; i++) {
            String key = "thread" + thread + "_" + (i % 10);
            String value = "v" + thread + "_" + i + "\uD83D\uDE00";
            SdkDrive.setParam(key, value);
            String read = SdkDrive.getParam(key);
            if (!read.equals(value)) wrong.add(key + " read " + read);
            SdkDrive.getParam("thread" + thread + "_missing");
            if (i % 25 == 0) {
              String written = "\"" + key + "\":\"v" + thread + "_" + i + "\\ud83d\\ude00\"";
              if (!comm().contains(written)) wrong.add(key + " not in getComm after round " + i);
            }
          }
          return wrong;
        }));
      }
      for (Future<List<String>> result : results) assertEquals(List.of(), result.get(120, TimeUnit.SECONDS));
    } finally {
      pool.shutdownNow();
    }
    String comm = comm();
    for (int t = 0; t < threads; t++) {
      for (int k = 0; k < 10; k++) {
        int last = rounds - 10 + k;
        String written = "\"thread" + t + "_" + k + "\":\"v" + t + "_" + last + "\\ud83d\\ude00\"";
        assertTrue(comm.contains(written), written);
      }
      assertTrue(comm.contains("\"thread" + t + "_missing\":null"));
    }
  }
}
