package cn.qbex.vandrel.jvm;

import static org.junit.jupiter.api.Assertions.assertAll;
import static org.junit.jupiter.api.Assertions.assertEquals;

import android.content.Context;
import cn.qbex.vandrel.core.impl.SdkDrive;
import cn.qbex.vandrel.testhost.CommMapHooks;
import cn.qbex.vandrel.testhost.Driver;
import cn.qbex.vandrel.testhost.Host;
import cn.qbex.vandrel.testhost.PayloadOracle;
import java.nio.charset.StandardCharsets;
import java.util.List;
import java.util.stream.IntStream;
import java.util.stream.Stream;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.MethodSource;

/**
 * invokeJob and getComm write the common map's text from the map itself on
 * every call, and invokeJob seals the request's compact JSON where it was
 * written: a change that other native code makes to the map shows in the
 * next call, and requests of every length around the cipher's blocks, on
 * the request road and off it (lenient text, left to jsoncpp), open with
 * javax.crypto to exactly the debug line's JSON.
 */
class RequestRoadTest {
  static final String KEY = "0123456789abcdef";
  static final String PREFIX = "请求参数 : ";

  final Context context = Driver.context();

  @BeforeEach
  void startUp() {
    Driver.startUp(context);
  }

  /** The map's text with one more member, which sorts after every collected one. */
  static String withMember(String map, String member) {
    return map.substring(0, map.length() - 1) + "," + member + "}";
  }

  @Test
  void aChangeThatNativeCodeMakesToTheMapShowsInTheNextCall() {
    String before = Driver.commonMap(context);
    CommMapHooks.setInteger("zz_native", 7);
    String after = withMember(before, "\"zz_native\":7");
    assertEquals("{\"common\":" + after + "}", PayloadOracle.open(SdkDrive.invokeJob(context, KEY, "{}"), KEY));
    assertEquals("{\"common\":" + after + "}", SdkDrive.getComm(context));
    CommMapHooks.setInteger("zz_native", 8);
    assertEquals("{\"b\":1,\"common\":" + withMember(before, "\"zz_native\":8") + "}",
        PayloadOracle.open(SdkDrive.invokeJob(context, KEY, "{\"b\":1}"), KEY));
  }

  /** A request and its compact JSON, "C" standing for the map. */
  record Sized(String name, String request, String sealedAs) {
    @Override
    public String toString() {
      return name;
    }
  }

  /** Compact JSON of 48 lengths in a row, three blocks' worth, on each road. */
  static Stream<Sized> sizes() {
    return IntStream.range(0, 48).boxed().flatMap(n -> {
      String s = "x".repeat(n);
      return Stream.of(
          new Sized("strict, " + n + " more bytes", "{\"s\":\"" + s + "\"}", "{\"common\":C,\"s\":\"" + s + "\"}"),
          new Sized("lenient, " + n + " more bytes", "{\"s\":\"" + s + "\", /* c */}", "{\"common\":C,\"s\":\"" + s + "\"}"));
    });
  }

  @ParameterizedTest(name = "{0}")
  @MethodSource("sizes")
  void everyLengthSealsToExactlyTheLoggedJson(Sized row) {
    String expected = row.sealedAs().replace("C", Driver.commonMap(context));
    Host.reset();
    String sealed = SdkDrive.invokeJob(context, KEY, row.request());
    assertAll(
        () -> assertEquals(List.of(PREFIX + expected), Host.logged("d")),
        () -> assertEquals(32 * (expected.getBytes(StandardCharsets.UTF_8).length / 16 + 1),
            sealed.length()),
        () -> assertEquals(expected, PayloadOracle.open(sealed, KEY)),
        () -> assertEquals(List.of(), Host.logged("e")));
  }
}
