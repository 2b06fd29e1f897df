package cn.qbex.vandrel.jvm;

import static cn.qbex.vandrel.jvm.ByteTexts.bytes;
import static cn.qbex.vandrel.jvm.ByteTexts.concat;
import static org.junit.jupiter.api.Assertions.assertAll;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.DynamicTest.dynamicTest;

import android.content.Context;
import cn.qbex.vandrel.core.impl.SdkDrive;
import cn.qbex.vandrel.testhost.ChildJvm;
import cn.qbex.vandrel.testhost.Driver;
import cn.qbex.vandrel.testhost.Host;
import cn.qbex.vandrel.testhost.PayloadOracle;
import cn.qbex.vandrel.testhost.Scenario;
import java.io.ByteArrayOutputStream;
import java.io.DataOutputStream;
import java.io.IOException;
import java.io.UncheckedIOException;
import java.math.BigDecimal;
import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.HexFormat;
import java.util.List;
import java.util.Locale;
import java.util.Map;
import java.util.concurrent.atomic.AtomicInteger;
import java.util.stream.Stream;
import javax.crypto.Cipher;
import org.junit.jupiter.api.AfterAll;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.DynamicTest;
import org.junit.jupiter.api.TestFactory;
import org.junit.jupiter.api.function.Executable;

/**
 * Bad input through JNI, one row per case with its defined result. After
 * every row the JVM must still seal and open a request (checked with
 * javax.crypto), and the row must have logged exactly the error lines it
 * names. The rows run in this JVM in order, except the host classes without
 * a method, which need a JVM of their own (ChildJvm with a variant).
 * Well-formed requests and responses are JobNativesTest's; what a host
 * answer or a parameter text becomes, ProfileTest's and ParamNativesTest's.
 */
class BadInputTest {
  static final String KEY = "0123456789abcdef";
  static final String PREFIX = "请求参数 : ";
  static final int MIB = 1 << 20;
  static final String STACK_LIMIT = "invokeJob failed: Exceeded stackLimit in readValue().";
  static final String NOT_AN_OBJECT = "invokeJob failed: request is not a JSON object";

  static final Context CONTEXT = Driver.context();
  static final AtomicInteger TRIED = new AtomicInteger();

  /** One case: what it does and checks, and the error lines it must log (null: not counted). */
  record Row(String name, List<String> errorLines, Executable check) {}

  static Row row(String name, Executable check) {
    return new Row(name, List.of(), check);
  }

  static Row row(String name, List<String> errorLines, Executable check) {
    return new Row(name, errorLines, check);
  }

  @BeforeAll
  static void startUp() {
    Driver.load();
    Host.reset();
    SdkDrive.initSdkDrive(CONTEXT);
  }

  @AfterAll
  static void figures() {
    Figures.add("bad inputs tried: " + TRIED.get() + " (through JNI, the JVM alive after each)");
  }

  @TestFactory
  Stream<DynamicTest> everyRowHasItsDefinedResultAndTheJvmLivesOn() {
    return Stream.of(keys(), requests(), nesting(), sealedTexts(), padding(), parameters(), host())
        .flatMap(List::stream)
        .map(row -> dynamicTest(row.name(), () -> run(row)));
  }

  static void run(Row row) throws Throwable {
    Host.reset();
    SdkDrive.initSdkDrive(CONTEXT);
    Host.reset();
    try {
      row.check().execute();
      if (row.errorLines() != null) assertEquals(row.errorLines(), Host.logged("e"), "error lines");
    } finally {
      Host.reset();
      SdkDrive.initSdkDrive(CONTEXT);
    }
    alive();
    TRIED.incrementAndGet();
  }

  /** The JVM and the library still work: a request seals, opens with javax.crypto and through parseJob. */
  static void alive() {
    String sealed = SdkDrive.invokeJob(CONTEXT, KEY, "{\"alive\":true}");
    String json = PayloadOracle.open(sealed, KEY);
    assertEquals(Boolean.TRUE, MiniJson.object(json).get("alive"));
    assertEquals(json, SdkDrive.parseJob(CONTEXT, KEY, sealed));
  }

  // --- helpers ---

  /** The map as compact JSON text, as it stands now. */
  static String common() {
    return Driver.commonMap(CONTEXT);
  }

  /** invokeJob, then javax.crypto: the compact JSON that was sealed. */
  static String sealedJson(String key, String request) {
    String sealed = SdkDrive.invokeJob(CONTEXT, key, request);
    assertTrue(sealed.matches("([0-9a-f]{32})+"), () -> "not sealed: " + MiniJson.abbreviate(sealed));
    return PayloadOracle.open(sealed, key);
  }

  /**
   * A request sealed as `expected`, where C stands for the map: javax.crypto
   * and parseJob open it to that JSON, which is also the debug line.
   */
  static Row seals(String name, String request, String expected) {
    return row(name, () -> {
      String json = expected.replace("C", common());
      String sealed = SdkDrive.invokeJob(CONTEXT, KEY, request);
      assertTrue(sealed.matches("([0-9a-f]{32})+"), () -> "not sealed: " + MiniJson.abbreviate(sealed));
      assertAll(
          () -> assertEquals(json, PayloadOracle.open(sealed, KEY)),
          () -> assertEquals(List.of(PREFIX + json), Host.logged("d")),
          () -> assertEquals(json, SdkDrive.parseJob(CONTEXT, KEY, sealed)));
    });
  }

  /** A request that cannot carry "common": the empty text, one error line and no debug line. */
  static Row refuses(String name, String request, String line) {
    return row(name, List.of(line), () -> {
      assertEquals("", SdkDrive.invokeJob(CONTEXT, KEY, request));
      assertEquals(List.of(), Host.logged("d"), "nothing sealed, nothing logged");
    });
  }

  static Row opens(String name, String key, String text, String expected) {
    return row(name, () -> assertEquals(expected, SdkDrive.parseJob(CONTEXT, key, text)));
  }

  static String nested(String open, String close, int depth) {
    return open.repeat(depth) + close.repeat(depth);
  }

  /** The runtime's modified UTF-8 of a text, as GetStringUTFChars gives it. */
  static byte[] modifiedUtf8(String text) {
    ByteArrayOutputStream bytes = new ByteArrayOutputStream();
    try (DataOutputStream out = new DataOutputStream(bytes)) {
      out.writeUTF(text);
    } catch (IOException e) {
      throw new UncheckedIOException(e);
    }
    byte[] all = bytes.toByteArray();
    return Arrays.copyOfRange(all, 2, all.length);  // after the length
  }

  /** Plain bytes sealed without padding (whole blocks), as a peer with its own padding would. */
  static String sealRaw(byte[] plain) {
    return HexFormat.of().formatHex(
        PayloadOracle.cbc(Cipher.ENCRYPT_MODE, "AES/CBC/NoPadding", plain, KEY.getBytes(StandardCharsets.UTF_8)));
  }

  static byte[] ascii(String text) {
    return text.getBytes(StandardCharsets.US_ASCII);
  }

  // --- the rows ---

  /** Key texts that cannot seal or open: a name, the key. */
  static final String[][] UNUSABLE_KEYS = {{"null", null}, {"empty", ""}, {"15 bytes", "0123456789abcde"},
      {"7 two-byte characters (14 bytes)", "ééééééé"}};

  /** The unusable keys alone, for the suites of other calls that take a key text. */
  static Stream<String> unusableKeys() {
    return Stream.of(UNUSABLE_KEYS).map(key -> key[1]);
  }

  static List<Row> keys() {
    String request = "{\"k\":1}";
    String sealedResponse = PayloadOracle.seal("{\"code\":0}", KEY);
    List<Row> rows = new ArrayList<>();
    for (String[] key : UNUSABLE_KEYS) {
      rows.add(row("key " + key[0] + ": invokeJob and parseJob give the empty text", () -> assertAll(
          () -> assertEquals("", SdkDrive.invokeJob(CONTEXT, key[1], request)),
          () -> assertEquals("", SdkDrive.parseJob(CONTEXT, key[1], sealedResponse)),
          () -> assertEquals(List.of(), Host.calls(), "nothing sealed, nothing logged"))));
    }
    rows.add(row("key of exactly 16 bytes seals as javax.crypto does", () -> {
      String expected = "{\"common\":" + common() + ",\"k\":1}";
      String sealed = SdkDrive.invokeJob(CONTEXT, KEY, request);
      assertEquals(PayloadOracle.seal(expected, KEY), sealed);
      assertEquals("{\"code\":0}", SdkDrive.parseJob(CONTEXT, KEY, sealedResponse));
    }));
    rows.add(row("keys of 20 bytes and of 4 KiB: only their first 16 bytes count", () -> {
      for (String longKey : List.of(KEY + "tail", KEY + "x".repeat(4096 - 16))) {
        String sealed = SdkDrive.invokeJob(CONTEXT, longKey, request);
        assertEquals(SdkDrive.invokeJob(CONTEXT, KEY, request), sealed);
        assertEquals("{\"common\":" + common() + ",\"k\":1}", PayloadOracle.open(sealed, KEY));
        assertEquals("{\"code\":0}", SdkDrive.parseJob(CONTEXT, longKey, sealedResponse));
      }
    }));
    for (String[] key : new String[][] {{"U+0000", "abc\u0000defghijklmnop"}, {"a lone surrogate", "\uD800abcdefghijklmnop"},
        {"8 two-byte characters (16 bytes)", "éééééééé"}}) {
      rows.add(row("key holding " + key[0] + " is its modified UTF-8 bytes", () -> {
        byte[] keyBytes = modifiedUtf8(key[1]);
        String sealed = SdkDrive.invokeJob(CONTEXT, key[1], request);
        byte[] plain =
            PayloadOracle.cbc(Cipher.DECRYPT_MODE, "AES/CBC/PKCS5Padding", HexFormat.of().parseHex(sealed), keyBytes);
        assertEquals("{\"common\":" + common() + ",\"k\":1}", new String(plain, StandardCharsets.UTF_8));
        String response = HexFormat.of().formatHex(
            PayloadOracle.cbc(Cipher.ENCRYPT_MODE, "AES/CBC/PKCS5Padding", ascii("{\"code\":7}"), keyBytes));
        assertEquals("{\"code\":7}", SdkDrive.parseJob(CONTEXT, key[1], response));
      }));
    }
    return rows;
  }

  static List<Row> requests() {
    List<Row> rows = new ArrayList<>();
    rows.add(seals("request null: an object holding only \"common\"", null, "{\"common\":C}"));
    rows.add(seals("request empty: an object holding only \"common\"", "", "{\"common\":C}"));
    rows.add(seals("request not JSON: an object holding only \"common\"", "hello, world", "{\"common\":C}"));
    rows.add(seals("request of blanks and a comment only: only \"common\"", "  // nothing here\n ", "{\"common\":C}"));
    rows.add(seals("top level null: only \"common\"", "null", "{\"common\":C}"));
    rows.add(seals("top level object", "{\"z\":[1,2.5,\"s\",true,false,null,{}]}",
        "{\"common\":C,\"z\":[1,2.5,\"s\",true,false,null,{}]}"));
    for (String[] top : new String[][] {{"array", "[1,2]"}, {"empty array", "[]"}, {"string", "\"text\""},
        {"integer", "42"}, {"negative real", "-1.5e3"}, {"true", "true"}, {"false", "false"}}) {
      rows.add(refuses("top level " + top[0] + ": the empty text and one error line", top[1], NOT_AN_OBJECT));
    }
    rows.add(seals("line and block comments are dropped", "/* lead */ {\"b\":2, // line\n \"a\":1 /* tail */}",
        "{\"a\":1,\"b\":2,\"common\":C}"));
    rows.add(seals("trailing commas in an object and an array", "{\"a\":[1,2,],\"b\":{\"c\":3,},}",
        "{\"a\":[1,2],\"b\":{\"c\":3},\"common\":C}"));
    rows.add(seals("text after the first value is ignored", "{\"a\":1} {\"b\":2} junk", "{\"a\":1,\"common\":C}"));
    rows.add(seals("a request cut short keeps what was read", "{\"a\":1,\"b\":[1,2", "{\"a\":1,\"b\":[1,2],\"common\":C}"));
    rows.add(seals("a byte order mark is skipped", "\uFEFF{\"a\":1}", "{\"a\":1,\"common\":C}"));
    rows.add(seals("an escaped U+0000 survives", "{\"s\":\"a\\u0000b\"}", "{\"common\":C,\"s\":\"a\\u0000b\"}"));
    rows.add(row("a raw U+0000 ends the request text there", () -> {
      Map<String, Object> sealed = MiniJson.object(sealedJson(KEY, "{\"a\":1,\"s\":\"x\u0000y\",\"t\":2}"));
      assertEquals(new BigDecimal(1), sealed.get("a"));
      assertFalse(sealed.containsKey("t"), "nothing after the U+0000 is read: " + sealed.keySet());
      assertFalse(String.valueOf(sealed.get("s")).contains("y"), "nothing after the U+0000 is read");
    }));
    for (String[] lone : new String[][] {{"high", "\uD800"}, {"low", "\uDC00"}, {"reversed pair", "\uDC00\uD800"}}) {
      rows.add(row("a lone " + lone[0] + " surrogate in a value and a key becomes replacement characters", () -> {
        Map<String, Object> sealed = MiniJson.object(sealedJson(KEY, "{\"s\":\"<" + lone[1] + ">\",\"" + lone[1] + "\":1}"));
        String s = (String) sealed.get("s");
        assertTrue(s.matches("<[?\uFFFD]{" + lone[1].length() + "}>"), s);
        assertEquals(3, sealed.size(), "common, s and the replaced key: " + sealed.keySet());
      }));
    }
    rows.add(row("a request of 8 MiB seals whole", () -> {
      String big = "x".repeat(8 * MIB);
      assertEquals("{\"big\":\"" + big + "\",\"common\":" + common() + "}", sealedJson(KEY, "{\"big\":\"" + big + "\"}"));
    }));
    rows.add(row("null context: invokeJob, parseJob and getComm do not read it", () -> {
      String sealed = SdkDrive.invokeJob(null, KEY, "{}");
      assertEquals("{\"common\":" + common() + "}", PayloadOracle.open(sealed, KEY));
      assertEquals("{\"common\":" + common() + "}", SdkDrive.parseJob(null, KEY, sealed));
      assertEquals(SdkDrive.getComm(CONTEXT), SdkDrive.getComm(null));
    }));
    return rows;
  }

  static List<Row> nesting() {
    String a = "{\"a\":";
    return List.of(
        seals("objects nested 1000 deep (the limit)", a.repeat(999) + "{}" + "}".repeat(999),
            a + a.repeat(998) + "{}" + "}".repeat(998) + ",\"common\":C}"),
        seals("arrays inside an object, 1000 deep", a + nested("[", "]", 999) + "}",
            a + nested("[", "]", 999) + ",\"common\":C}"),
        refuses("objects nested 1001 deep: the empty text and one error line", a.repeat(1000) + "{}" + "}".repeat(1000),
            STACK_LIMIT),
        refuses("arrays inside an object, 1001 deep", a + nested("[", "]", 1000) + "}", STACK_LIMIT),
        refuses("arrays nested 1001 deep", nested("[", "]", 1001), STACK_LIMIT),
        refuses("objects nested 200000 deep, unterminated", a.repeat(200_000), STACK_LIMIT));
  }

  static List<Row> sealedTexts() {
    String plain = "{\"code\":0,\"msg\":\"ok, 中文\",\"data\":[1,2,3]}";  // 44 bytes: 3 blocks sealed
    String sealed = PayloadOracle.seal(plain, KEY);
    byte[] plainBytes = plain.getBytes(StandardCharsets.UTF_8);
    List<Row> rows = new ArrayList<>();
    rows.add(opens("sealed text null: the empty text", KEY, null, ""));
    rows.add(opens("sealed text empty", KEY, "", ""));
    rows.add(opens("sealed text of odd length", KEY, sealed.substring(1), ""));
    rows.add(opens("sealed text of mixed case opens the same", KEY, sealed.substring(0, 32).toUpperCase(Locale.ROOT)
        + sealed.substring(32), plain));
    rows.add(opens("sealed text with a non-hex character", KEY, sealed.substring(0, 10) + "g" + sealed.substring(11), ""));
    rows.add(opens("sealed text of blanks", KEY, " ".repeat(64), ""));
    rows.add(opens("less than one block of hex", KEY, sealed.substring(0, 30), ""));
    rows.add(opens("truncated by a whole block: the blocks before it", KEY, sealed.substring(0, sealed.length() - 32),
        new String(plainBytes, 0, plainBytes.length / 16 * 16, StandardCharsets.UTF_8)));
    rows.add(opens("not whole blocks: the bytes after the last whole block are ignored", KEY, sealed + "0a1b", plain));
    rows.add(opens("not whole blocks and not hex after the last block", KEY, sealed + "zz", ""));
    rows.add(opens("a lone surrogate in the sealed text", KEY, sealed.substring(0, 4) + "\uD800" + sealed.substring(5), ""));
    rows.add(opens("U+0000 in the sealed text", KEY, sealed.substring(0, 4) + "\u0000" + sealed.substring(5), ""));
    rows.add(row("a wrong key is not detected: whatever the cut leaves", () -> {
      // Opened under the wrong key without padding, the three blocks are
      // these bytes. The last, 0x78, is no pad length, so the text ends at
      // the first byte from 1 to 16 (0x10, byte 34); no byte before it is 0.
      String wrongKey = "fedcba9876543210";
      String kept = "13e1629918838b1bf37ae140d8e4aed8" + "5523b16f68a0a0bb241a989547669099" + "4ad7";
      assertEquals(kept + "1094f913cf573ee4c6f70022c378", HexFormat.of().formatHex(PayloadOracle.cbc(
          Cipher.DECRYPT_MODE, "AES/CBC/NoPadding", HexFormat.of().parseHex(sealed), ascii(wrongKey))));
      assertEquals(new String(HexFormat.of().parseHex(kept), StandardCharsets.UTF_8),
          SdkDrive.parseJob(CONTEXT, wrongKey, sealed));
    }));
    rows.add(row("a sealed text of 8 MiB opens whole", () -> {
      String big = "y".repeat(8 * MIB);
      assertEquals(big, SdkDrive.parseJob(CONTEXT, KEY, PayloadOracle.seal(big, KEY)));
    }));
    rows.add(opens("a text of 8 MiB that is not hex", KEY, "g".repeat(8 * MIB), ""));
    return rows;
  }

  static List<Row> padding() {
    return List.of(
        opens("valid padding after control characters is removed exactly", KEY,
            PayloadOracle.seal("ab\ncd\t\u0001\r", KEY), "ab\ncd\t\u0001\r"),
        opens("zero-filled last block: no pad byte, the zeros end the text", KEY,
            sealRaw(concat(ascii("hello world"), new byte[5])), "hello world"),
        opens("last byte 2 but the one before it 1: cut at the first byte from 1 to 16", KEY,
            sealRaw(concat(ascii("abcdefghijklmn"), bytes(1, 2))), "abcdefghijklmn"),
        opens("last byte 17: nothing to cut", KEY, sealRaw(concat(ascii("abcdefghijklmno"), bytes(17))),
            "abcdefghijklmno\u0011"),
        opens("a pad block with one wrong byte: cut at its first byte", KEY,
            sealRaw(concat(ascii("0123456789abcdef"), bytes(16, 16, 16, 16, 16, 16, 16, 15, 16, 16, 16, 16, 16, 16, 16, 16))),
            "0123456789abcdef"),
        opens("pad bytes that claim more than the text", KEY,
            sealRaw(bytes(16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16)), ""));
  }

  static List<Row> parameters() {
    return List.of(
        row("a value of 8 MiB is kept whole, in getComm and sealed requests too", () -> {
          String big = "v".repeat(8 * MIB);
          SdkDrive.setParam("bad_big", big);
          try {
            assertEquals(big, SdkDrive.getParam("bad_big"));
            assertTrue(SdkDrive.getComm(CONTEXT).contains("\"bad_big\":\"" + big + "\""));
            assertTrue(sealedJson(KEY, "{}").contains("\"bad_big\":\"" + big + "\""));
          } finally {
            SdkDrive.setParam("bad_big", "");
          }
        }));
  }

  /** A profile member after a start-up in this JVM. */
  static Object collected(String member) {
    Map<String, Object> common = MiniJson.object(common());
    assertTrue(common.keySet().containsAll(StressTest.PROFILE), () -> "the collection went on: " + common.keySet());
    return common.get(member);
  }

  static Row startUpWith(String name, String hostMember, Object answer, String member, Object fallback,
      List<String> errorLines) {
    return row(name, errorLines, () -> {
      Host.answer(hostMember, answer);
      SdkDrive.initSdkDrive(CONTEXT);
      assertEquals(fallback, collected(member));
      assertEquals("2.3.1", collected("game_version"), "the collection went on");
      assertEquals("a1b2c3d4e5f60718", collected("android_id"), "the collection went on");
    });
  }

  static List<Row> host() {
    RuntimeException boom = new IllegalStateException("host failure");
    List<Row> rows = new ArrayList<>();
    rows.add(startUpWith("host getAppName throws: \"\" and one error line", "AppUtils.getAppName", boom,
        "game_name", "", List.of("AppUtils.getAppName threw")));
    rows.add(startUpWith("host isEmulator throws: simulator 1 and one error line", "DeviceInfoUtils.isEmulator", boom,
        "simulator", new BigDecimal(1), List.of("DeviceInfoUtils.isEmulator threw")));
    rows.add(startUpWith("host getNetworkType throws: network 0 and one error line", "DeviceInfoUtils.getNetworkType",
        boom, "network", new BigDecimal(0), List.of("DeviceInfoUtils.getNetworkType threw")));
    rows.add(startUpWith("host getValue4Properties throws: \"\" and one error line",
        "PropertiesUtils.getValue4Properties:QBEX_GCP_CODE", boom, "gcp_code", "",
        List.of("PropertiesUtils.getValue4Properties threw")));
    rows.add(startUpWith("host getPackageName throws: \"\" and one error line", "Context.getPackageName", boom,
        "package_name", "", List.of("Context.getPackageName threw")));
    rows.add(row("host isOwnDebug throws: debug off and one error line", List.of("OwnDebugUtils.isOwnDebug threw"), () -> {
      Host.answer("OwnDebugUtils.isOwnDebug", boom);
      SdkDrive.initSdkDrive(CONTEXT);
      SdkDrive.invokeJob(CONTEXT, KEY, "{}");
      assertEquals(List.of(), Host.logged("d"), "no debug line with debug off");
    }));
    rows.add(row("host logger throws on every line: the natives go on", null, () -> {
      Host.answer("Logger.d", boom);
      Host.answer("Logger.e", boom);
      Host.answer("AppUtils.getAppName", boom);
      SdkDrive.initSdkDrive(CONTEXT);
      assertEquals("", collected("game_name"));
      String sealed = SdkDrive.invokeJob(CONTEXT, KEY, "{}");
      assertEquals("{\"common\":" + common() + "}", PayloadOracle.open(sealed, KEY));
      assertEquals("{\"common\":" + common() + "}", SdkDrive.parseJob(CONTEXT, KEY, sealed));
    }));
    rows.add(variant("host AppUtils without getAppName: \"\" and one line", "prove-app-without-name",
        "game_name", "", List.of("AppUtils.getAppName not found")));
    rows.add(variant("host DeviceInfoUtils without isEmulator: simulator 1 and one line",
        "prove-device-without-emulator", "simulator", MiniJson.number(1),
        List.of("DeviceInfoUtils.isEmulator not found")));
    rows.add(variant("host Logger without d: debug lines are dropped, nothing else changes", "prove-logger-without-d",
        "game_name", "Demo Game", List.of()));
    return rows;
  }

  /** A start-up in a JVM of its own with a variant of the host classes. */
  static Row variant(String name, String variant, String member, Object value, List<String> lines) {
    return row(name, () -> {
      ChildJvm.Result child = ChildJvm.create().withVariant(variant).run(BadInputTest.class, "startUpScenario");
      assertAll(
          () -> assertEquals(List.of(), child.systemLog()),
          () -> assertEquals(value, ProfileTest.member(child.fact("comm"), member)),
          () -> assertEquals("a1b2c3d4e5f60718", ProfileTest.member(child.fact("comm"), "android_id"),
              "the collection went on"),
          () -> assertEquals(String.join("|", lines), child.fact("errors")),
          () -> assertEquals("alive", child.fact("after")));
    });
  }

  /** Child JVM: start up, report the map and the error lines, then seal and open once. */
  static void startUpScenario() {
    Driver.load();
    Host.reset();
    SdkDrive.initSdkDrive(CONTEXT);
    Scenario.report("comm", SdkDrive.getComm(CONTEXT));
    Scenario.report("errors", String.join("|", Host.logged("e")));
    alive();
    Scenario.report("after", "alive");
  }
}
