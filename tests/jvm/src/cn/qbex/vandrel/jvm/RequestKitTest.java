package cn.qbex.vandrel.jvm;

import static org.junit.jupiter.api.Assertions.assertAll;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import android.content.Context;
import cn.qbex.vandrel.core.impl.SdkDrive;
import cn.qbex.vandrel.testhost.ChildJvm;
import cn.qbex.vandrel.testhost.Driver;
import cn.qbex.vandrel.testhost.Host;
import cn.qbex.vandrel.testhost.PayloadOracle;
import cn.qbex.vandrel.testhost.RequestHooks;
import cn.qbex.vandrel.testhost.Scenario;
import java.util.List;
import java.util.regex.Matcher;
import java.util.regex.Pattern;
import java.util.stream.Stream;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.MethodSource;

/** RequestKit as other native code calls it: requests with the common map, sealed envelopes, opened responses. */
class RequestKitTest {
  static final String KEY = "0123456789abcdef";
  static final Pattern ENVELOPE = Pattern.compile("\\{\"p\":\"((?:[0-9a-f]{32})+)\"\\}");

  final Context context = Driver.context();
  String common;

  @BeforeEach
  void startUp() {
    common = Driver.startUp(context);
  }

  static String envelope(String payload) {
    return "{\"p\":\"" + payload + "\"}";
  }

  // --- HandleRequest ---

  record Handled(String name, String request, String result) {
    @Override
    public String toString() {
      return name;
    }
  }

  static Stream<Handled> requests() {
    return Stream.of(
        new Handled("empty text", "", "{\"common\":C}"),
        new Handled("null request", null, "{\"common\":C}"),
        new Handled("not JSON", "{oops", "{\"common\":C}"),
        new Handled("common replaced", "{\"common\":{\"x\":1},\"z\":0}", "{\"common\":C,\"z\":0}"),
        new Handled("character beyond the BMP stays one", "{\"e\":\"\uD83D\uDE00\"}",
            "{\"common\":C,\"e\":\"\\ud83d\\ude00\"}"));
  }

  @ParameterizedTest(name = "{0}")
  @MethodSource("requests")
  void handleRequestAttachesTheCommonMap(Handled row) {
    assertEquals(row.result().replace("C", common), RequestHooks.handleRequest(row.request()));
    assertEquals(List.of(), Host.calls());
  }

  static Stream<String> requestsWithoutRoomForCommon() {
    return Stream.of("[1]", "\"text\"", "7", "false");
  }

  @ParameterizedTest(name = "{0}")
  @MethodSource("requestsWithoutRoomForCommon")
  void handleRequestLetsTheModelsLogicErrorThrough(String request) {
    IllegalStateException error = assertThrows(IllegalStateException.class,
        () -> RequestHooks.handleRequest(request));
    assertTrue(error.getMessage().startsWith("LogicError: "), error.getMessage());
  }

  @Test
  void handleRequestLetsTheParsersDepthErrorThrough() {
    IllegalStateException error = assertThrows(IllegalStateException.class,
        () -> RequestHooks.handleRequest("[".repeat(1001) + "]".repeat(1001)));
    assertEquals("RuntimeError: Exceeded stackLimit in readValue().", error.getMessage());
  }

  static void untouchedMap() {
    Driver.loadWithHooks();
    Scenario.report("handled", RequestHooks.handleRequest("{\"a\":1}"));
  }

  @Test
  void beforeAnythingTouchedTheMapCommonIsNull() {
    ChildJvm.Result child = ChildJvm.create().run(RequestKitTest.class, "untouchedMap");
    assertEquals("{\"a\":1,\"common\":null}", child.fact("handled"));
  }

  // --- EncryptRequest2 and DecryptResponse2 ---

  @Test
  void encryptRequest2SealsHandleRequestIntoAnEnvelopeThatDecryptResponse2Opens() {
    String request = "{\"order\":\"中\",\"e\":\"\uD83D\uDE00\"}";
    String envelope = RequestHooks.encryptRequest2(context, KEY, request);
    Matcher match = ENVELOPE.matcher(envelope);
    assertTrue(match.matches(), envelope);
    String json = RequestHooks.handleRequest(request);
    assertAll(
        () -> assertEquals(json, PayloadOracle.open(match.group(1), KEY)),
        () -> assertEquals(json, RequestHooks.decryptResponse2(context, KEY, envelope)),
        () -> assertEquals(List.of(), Host.calls()));
  }

  @ParameterizedTest(name = "key {0}")
  @MethodSource("cn.qbex.vandrel.jvm.BadInputTest#unusableKeys")
  void anUnusableKeyGivesEmptyTexts(String key) {
    assertEquals("", RequestHooks.encryptRequest2(context, key, "{}"));
    assertEquals("", RequestHooks.decryptResponse2(context, key, envelope(PayloadOracle.seal("x", KEY))));
    assertEquals("", RequestHooks.decryptResponse2(context, key, "not an envelope"));
  }

  @Test
  void decryptResponse2OpensWhatInvokeJobSealed() {
    String sealed = SdkDrive.invokeJob(context, KEY, "{\"q\":1}");
    String logged = Host.logged("d").get(0).substring("请求参数 : ".length());
    assertEquals(logged, RequestHooks.decryptResponse2(context, KEY, envelope(sealed)));
    assertEquals(logged, RequestHooks.decryptResponse2(context, KEY,
        "{\"a\":[1,2],\"p\":\"" + sealed + "\",\"z\":{\"p\":0}}"));
  }

  @Test
  void aPayloadThatIsNotSealedOpensToAnEmptyText() {
    assertEquals("", RequestHooks.decryptResponse2(context, KEY, envelope("zz")));
    assertEquals("", RequestHooks.decryptResponse2(context, KEY, envelope("")));
  }

  static Stream<String> notEnvelopes() {
    return Stream.of("", "not JSON", "{}", "{\"p\":12}", "{\"p\":null}", "{\"p\":[\"00\"]}", "[\"p\"]", "\"p\"", null);
  }

  @ParameterizedTest(name = "[{0}]")
  @MethodSource("notEnvelopes")
  void anEnvelopeWithoutAStringPayloadIsTheModelsLogicError(String response) {
    IllegalStateException error = assertThrows(IllegalStateException.class,
        () -> RequestHooks.decryptResponse2(context, KEY, response));
    assertTrue(error.getMessage().startsWith("LogicError: "), error.getMessage());
  }

  /**
   * What DecryptResponse2 takes from the JVM and gives back, whichever way it
   * ends: the response's modified UTF-8 (the key's first characters are
   * copied out, nothing of it is borrowed).
   */
  record Balance(String name, String key, String response, String counted) {
    @Override
    public String toString() {
      return name;
    }
  }

  static Stream<Balance> balances() {
    String sealed = PayloadOracle.seal("{\"code\":0}", KEY);
    return Stream.of(
        new Balance("opened", KEY, envelope(sealed), "1 1 ok"),
        new Balance("logic error", KEY, "{\"p\":1}", "1 1 LogicError"),
        new Balance("depth error", KEY, "[".repeat(1001), "1 1 RuntimeError"),
        new Balance("null response", KEY, null, "0 0 LogicError"),
        new Balance("short key", "short", envelope(sealed), "0 0 ok"),
        new Balance("null key", null, envelope(sealed), "0 0 ok"));
  }

  @ParameterizedTest(name = "{0}")
  @MethodSource("balances")
  void decryptResponse2GivesBackEverythingItTook(Balance row) {
    assertEquals(row.counted(), RequestHooks.countedDecryptResponse2(row.key(), row.response()));
  }
}
