package cn.qbex.vandrel.jvm;

import static org.junit.jupiter.api.Assertions.assertAll;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import android.content.Context;
import cn.qbex.vandrel.core.impl.SdkDrive;
import cn.qbex.vandrel.testhost.Driver;
import cn.qbex.vandrel.testhost.Host;
import cn.qbex.vandrel.testhost.LogHooks;
import cn.qbex.vandrel.testhost.PayloadOracle;
import java.util.ArrayList;
import java.util.List;
import java.util.Locale;
import java.util.concurrent.atomic.AtomicBoolean;
import java.util.stream.Stream;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.MethodSource;

/**
 * invokeJob and parseJob through the real natives, checked against
 * javax.crypto: a sealed request opens to exactly the debug line's JSON, and
 * a response sealed by javax.crypto opens to its plain text. Requests,
 * keys and sealed texts that are not well formed are BadInputTest's.
 */
class JobNativesTest {
  static final String KEY = "0123456789abcdef";
  static final String PREFIX = "请求参数 : ";

  final Context context = Driver.context();
  /** The common map's JSON text after start-up. */
  String common;

  @BeforeEach
  void startUp() {
    common = Driver.startUp(context);
  }

  @AfterEach
  void debugBackOn() {
    LogHooks.setDebug(true);
  }

  // --- sealing ---

  /** A request and the JSON it is sealed as; "C" stands for the common map. */
  record Sealing(String name, String request, String sealedAs) {
    @Override
    public String toString() {
      return name;
    }
  }

  static Stream<Sealing> requests() {
    return Stream.of(
        new Sealing("empty object", "{}", "{\"common\":C}"),
        new Sealing("common replaced", "{\"common\":[1,2],\"x\":\"y\"}", "{\"common\":C,\"x\":\"y\"}"),
        new Sealing("keys on both sides of common", "{\"zeta\":1,\"alpha\":2}", "{\"alpha\":2,\"common\":C,\"zeta\":1}"),
        new Sealing("nested members sorted", "{\"b\":{\"y\":1,\"x\":2},\"a\":[true,null,1.5]}",
            "{\"a\":[true,null,1.5],\"b\":{\"x\":2,\"y\":1},\"common\":C}"),
        new Sealing("character beyond the BMP", "{\"e\":\"\uD83D\uDE00\"}", "{\"common\":C,\"e\":\"\\ud83d\\ude00\"}"),
        new Sealing("BMP characters", "{\"t\":\"中文é\"}", "{\"common\":C,\"t\":\"\\u4e2d\\u6587\\u00e9\"}"),
        new Sealing("control characters", "{\"t\":\"a\\nb\\tc\\u0001\"}", "{\"common\":C,\"t\":\"a\\nb\\tc\\u0001\"}"),
        new Sealing("duplicate keys", "{\"a\":1,\"a\":2}", "{\"a\":2,\"common\":C}"));
  }

  @ParameterizedTest(name = "{0}")
  @MethodSource("requests")
  void aSealedRequestOpensToTheLoggedJson(Sealing row) {
    String expected = row.sealedAs().replace("C", common);
    String sealed = SdkDrive.invokeJob(context, KEY, row.request());
    assertAll(
        () -> assertEquals(List.of(PREFIX + expected), Host.logged("d")),
        () -> assertTrue(sealed.matches("([0-9a-f]{32})+"), sealed),
        () -> assertEquals(expected, PayloadOracle.open(sealed, KEY)),
        () -> assertEquals(expected, SdkDrive.parseJob(context, KEY, sealed)),
        () -> assertEquals(List.of(), Host.logged("e")));
  }

  @Test
  void aKeyOfNonAsciiCharactersIsTakenAsItsBytes() {
    String key = "密钥密钥密钥";  // 18 bytes; the sixteenth ends inside a character
    String sealed = SdkDrive.invokeJob(context, key, "{\"k\":1}");
    assertEquals("{\"common\":" + common + ",\"k\":1}", PayloadOracle.open(sealed, key));
    assertNotEquals(sealed, SdkDrive.invokeJob(context, KEY, "{\"k\":1}"));
  }

  @Test
  void theSameRequestAndKeySealTheSameWay() {
    assertEquals(SdkDrive.invokeJob(context, KEY, "{\"a\":1}"), SdkDrive.invokeJob(context, KEY, "{\"a\":1}"));
  }

  @Test
  void aSealedRequestCarriesTheMapAsItIsAtTheCall() {
    SdkDrive.setParam("channel", "first");
    String first = PayloadOracle.open(SdkDrive.invokeJob(context, KEY, "{}"), KEY);
    SdkDrive.setParam("channel", "second");
    String second = PayloadOracle.open(SdkDrive.invokeJob(context, KEY, "{}"), KEY);
    assertTrue(first.contains("\"channel\":\"first\""), first);
    assertTrue(second.contains("\"channel\":\"second\""), second);
  }

  // --- opening ---

  static Stream<String> plainTexts() {
    return Stream.of("{\"code\":0,\"msg\":\"ok\"}", "", "中文 \uD83D\uDE00", "0123456789abcde", "0123456789abcdef",
        "0123456789abcdefg", "not JSON at all");
  }

  @ParameterizedTest(name = "[{0}]")
  @MethodSource("plainTexts")
  void aResponseSealedByJavaCryptoOpensToItsText(String plain) {
    String sealed = PayloadOracle.seal(plain, KEY);
    assertEquals(plain, SdkDrive.parseJob(context, KEY, sealed));
    assertEquals(plain, SdkDrive.parseJob(context, KEY + "ignored", sealed.toUpperCase(Locale.ROOT)));
    assertEquals(List.of(plain, plain), Host.logged("d"));
    assertEquals(List.of(), Host.logged("e"));
  }

  // --- the debug switch ---

  @Test
  void withDebugOffNothingIsLoggedAndTheResultsStayTheSame() {
    String request = "{\"a\":\"b\"}";
    String sealedWithDebug = SdkDrive.invokeJob(context, KEY, request);
    Host.reset();
    LogHooks.setDebug(false);
    String sealed = SdkDrive.invokeJob(context, KEY, request);
    String opened = SdkDrive.parseJob(context, KEY, sealed);
    assertAll(
        () -> assertEquals(sealedWithDebug, sealed),
        () -> assertEquals("{\"a\":\"b\",\"common\":" + common + "}", opened),
        () -> assertEquals(List.of(), Host.calls()));
  }

  /**
   * With debug off the sealed text is written into a buffer the thread
   * keeps from call to call: requests that grow it past what it keeps, and
   * smaller ones after that it is kept or given back for, each seal to
   * exactly javax.crypto's text of their own JSON.
   */
  @Test
  void withDebugOffRequestsOfRisingAndFallingSizesOnOneThreadSealAsJavaCryptoDoes() {
    Host.reset();
    LogHooks.setDebug(false);
    for (int size : new int[] {3 << 20, 2 << 20, 100, 300 << 10, 3 << 20, 0, 1 << 20}) {
      String pad = "x".repeat(size);
      String sealed = SdkDrive.invokeJob(context, KEY, "{\"pad\":\"" + pad + "\"}");
      assertEquals(PayloadOracle.seal("{\"common\":" + common + ",\"pad\":\"" + pad + "\"}", KEY), sealed,
          "a request of " + size + " padding bytes");
    }
    assertEquals(List.of(), Host.calls());
  }

  // --- threads ---

  @Test
  void requestsSealedAndOpenedOnSeveralThreadsAtOnceStayTheirOwn() throws InterruptedException {
    LogHooks.setDebug(false);
    List<String> wrong = java.util.Collections.synchronizedList(new ArrayList<>());
    List<Thread> threads = new ArrayList<>();
    for (int t = 0; t < 4; t++) {
      String key = "key-of-thread-" + t + "!";
      int thread = t;
      threads.add(new Thread(() -> {
        for (int i = 0; i < 300; i++) {
          String request = "{\"n\":" + i + ",\"t\":" + thread + "}";
          String expected = "{\"common\":" + common + ",\"n\":" + i + ",\"t\":" + thread + "}";
          String sealed = SdkDrive.invokeJob(context, key, request);
          if (!expected.equals(PayloadOracle.open(sealed, key))) wrong.add("sealed " + request);
          if (!expected.equals(SdkDrive.parseJob(context, key, sealed))) wrong.add("opened " + request);
        }
      }));
    }
    threads.forEach(Thread::start);
    for (Thread thread : threads) thread.join();
    assertEquals(List.of(), wrong);
  }

  @Test
  void aRequestSealedDuringStartUpCarriesOneWholeProfile() throws InterruptedException {
    AtomicBoolean done = new AtomicBoolean();
    List<String> mixed = new ArrayList<>();
    Thread sealer = new Thread(() -> {
      while (!done.get()) {
        String plain = PayloadOracle.open(SdkDrive.invokeJob(context, KEY, "{}"), KEY);
        Object code = ProfileTest.member(plain, "gcp_code");
        Object name = ProfileTest.member(plain, "game_name");
        if (!code.equals(name)) mixed.add(plain);
      }
    });
    LogHooks.setDebug(false);
    Host.answer("AppUtils.getAppName", "A");
    Host.answer("PropertiesUtils.getValue4Properties:QBEX_GCP_CODE", "A");
    SdkDrive.initSdkDrive(context);
    sealer.start();
    for (int i = 0; i < 2000; i++) {
      String profile = i % 2 == 0 ? "B" : "A";
      Host.answer("AppUtils.getAppName", profile);
      Host.answer("PropertiesUtils.getValue4Properties:QBEX_GCP_CODE", profile);
      Host.answer("OwnDebugUtils.isOwnDebug", Boolean.FALSE);
      SdkDrive.initSdkDrive(context);
    }
    done.set(true);
    sealer.join();
    assertEquals(List.of(), mixed);
  }
}
