package cn.qbex.vandrel.jvm;

import static cn.qbex.vandrel.jvm.MiniJson.number;
import static org.junit.jupiter.api.Assertions.assertAll;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertSame;
import static org.junit.jupiter.api.Assertions.assertTrue;

import android.content.Context;
import cn.qbex.vandrel.Version;
import cn.qbex.vandrel.core.impl.SdkDrive;
import cn.qbex.vandrel.testhost.ChildJvm;
import cn.qbex.vandrel.testhost.Driver;
import cn.qbex.vandrel.testhost.Host;
import cn.qbex.vandrel.testhost.HostHooks;
import cn.qbex.vandrel.testhost.LogHooks;
import cn.qbex.vandrel.testhost.Scenario;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.List;
import java.util.Map;
import java.util.Set;
import java.util.stream.Stream;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;

/** initSdkDrive: the sixteen collected members, the host calls behind them and the debug switch. */
class ProfileTest {
  static final String KEY = "0123456789abcdef";

  /** The host calls of one start-up, in order, without the logger's. */
  static final List<String> START_UP_CALLS = List.of(
      "PropertiesUtils.getValue4Properties(context, \"qbex_cfg.properties\", \"qbex_game\", \"QBEX_GCP_CODE\")",
      "PropertiesUtils.getValue4Properties(context, \"qbex_cfg.properties\", \"qbex_game\", \"QBEX_GAME_CODE\")",
      "AppUtils.getAppName(context)",
      "Context.getPackageName()",
      "AppUtils.getVersionName(context)",
      "DeviceInfoUtils.isEmulator(context)",
      "DeviceInfoUtils.getAndroidDeviceId(context)",
      "DeviceInfoUtils.getNetworkType(context)",
      "OwnDebugUtils.isOwnDebug(context, \"qbex_cfg.properties\", \"qbex_game\", \"QBEX_OWN_DEBUG\")");

  static List<Host.Call> hostCalls() {
    return Host.calls().stream().filter(c -> !c.clazz().equals("Logger")).toList();
  }

  /**
   * A member of the map in getComm's text (or in a sealed request's
   * "common"), as MiniJson reads it: a String, a BigDecimal, MiniJson.NULL.
   */
  static Object member(String comm, String key) {
    Object common = MiniJson.object(comm).get("common");
    if (!(common instanceof Map<?, ?> members) || !members.containsKey(key)) {
      throw new AssertionError("no member " + key + " in " + MiniJson.abbreviate(comm));
    }
    return members.get(key);
  }

  /** The names of the members in getComm's map. */
  static Set<?> collectedMembers(String comm) {
    return ((Map<?, ?>) MiniJson.object(comm).get("common")).keySet();
  }

  @BeforeEach
  void freshHost() {
    Driver.loadWithHooks();
    Host.reset();
  }

  // --- fresh processes ---

  static void startUpScenario() {
    Driver.loadWithHooks();
    Context context = Driver.context();
    Scenario.report("debugAtLoad", LogHooks.isDebug());
    SdkDrive.invokeJob(context, KEY, "{}");
    // Compared here: the child's standard output may not carry non-ASCII text.
    Scenario.report("debugLinesBefore", Host.logged("d").equals(List.of("请求参数 : {\"common\":null}")));
    Host.reset();
    SdkDrive.initSdkDrive(context);
    Scenario.report("comm", SdkDrive.getComm(context));
    Scenario.report("debugAfter", LogHooks.isDebug());
    Scenario.report("errors", Host.logged("e").size());
  }

  @Test
  void startUpFillsTheSixteenMembers(@TempDir Path dir) throws IOException {
    Path buildProp = dir.resolve("build.prop");
    Files.writeString(buildProp, String.join("\n",
        "# device", "ro.build.version.release=13", "ro.product.model=Pixel 7",
        "ro.product.manufacturer=Google", "ro.product.brand=google", ""));
    ChildJvm.Result child = ChildJvm.create().withEnv("VANDREL_BUILD_PROP", buildProp.toString())
        .run(ProfileTest.class, "startUpScenario");
    assertAll(
        () -> assertEquals("true", child.fact("debugAtLoad")),
        () -> assertEquals("true", child.fact("debugLinesBefore")),
        () -> assertEquals("{\"common\":{\"aid\":\"\",\"android_id\":\"a1b2c3d4e5f60718\","
            + "\"client_version\":\"5.0.2.13\",\"game_code\":\"game-200\",\"game_name\":\"Demo Game\","
            + "\"game_version\":\"2.3.1\",\"gcp_code\":\"gcp-100\",\"mobile_brand\":\"google\","
            + "\"mobile_mfrs\":\"Google\",\"mobile_model\":\"Pixel 7\",\"network\":4,\"os\":1,"
            + "\"os_version\":\"13\",\"package_name\":\"cn.qbex.demo\",\"server_version\":\"5.0.2\","
            + "\"simulator\":0}}", child.fact("comm")),
        () -> assertEquals("true", child.fact("debugAfter")),
        () -> assertEquals("0", child.fact("errors")),
        () -> assertEquals(List.of(), child.systemLog()));
  }

  static void propertiesScenario() {
    Driver.loadWithHooks();
    Scenario.report("release", HostHooks.deviceSoftwareVersion());
    Scenario.report("model", HostHooks.deviceModel());
    Scenario.report("manufacturer", HostHooks.deviceManufacturer());
    Scenario.report("brand", "[" + HostHooks.mobileBrand() + "]");
  }

  @Test
  void eachPropertyReadsItsOwnNameAndAnUnsetOneIsEmpty(@TempDir Path dir) throws IOException {
    Path buildProp = dir.resolve("build.prop");
    Files.writeString(buildProp, String.join("\n",
        "ro.product.manufacturer=Xiaomi", "ro.build.version.release=14",
        "ro.product.model=M2101K9C", "ro.product.brand.extra=x", ""));
    ChildJvm.Result child = ChildJvm.create().withEnv("VANDREL_BUILD_PROP", buildProp.toString())
        .run(ProfileTest.class, "propertiesScenario");
    assertAll(
        () -> assertEquals("14", child.fact("release")),
        () -> assertEquals("M2101K9C", child.fact("model")),
        () -> assertEquals("Xiaomi", child.fact("manufacturer")),
        () -> assertEquals("[]", child.fact("brand")));
  }

  // --- the host calls ---

  @Test
  void hostIsAskedInOrderWithTheContextAndTheConfigurationKeys() {
    Context context = Driver.context();
    SdkDrive.initSdkDrive(context);
    List<Host.Call> calls = hostCalls();
    assertEquals(START_UP_CALLS, calls.stream().map(Host.Call::toString).toList());
    for (Host.Call call : calls) {
      if (!call.clazz().equals("Context")) assertSame(context, call.args().get(0), call.toString());
    }
    assertEquals(List.of(), Host.logged("e"));
  }

  // --- the collected values ---

  record Collected(String name, Runnable script, String key, Object expected) {
    @Override
    public String toString() {
      return name;
    }
  }

  static Collected row(String name, String answerKey, Object answer, String key, Object expected) {
    return new Collected(name, () -> Host.answer(answerKey, answer), key, expected);
  }

  static Stream<Collected> collectedValues() {
    return Stream.of(
        row("emulator as the integer 1", "DeviceInfoUtils.isEmulator", Boolean.TRUE, "simulator", number(1)),
        row("device as the integer 0", "DeviceInfoUtils.isEmulator", Boolean.FALSE, "simulator", number(0)),
        row("network type 4", "DeviceInfoUtils.getNetworkType", "4", "network", number(4)),
        row("network type after blanks", "DeviceInfoUtils.getNetworkType", " 13", "network", number(13)),
        row("network type with a suffix", "DeviceInfoUtils.getNetworkType", "5g", "network", number(5)),
        row("network type as a word", "DeviceInfoUtils.getNetworkType", "wifi", "network", number(0)),
        row("network type empty", "DeviceInfoUtils.getNetworkType", "", "network", number(0)),
        row("network type null", "DeviceInfoUtils.getNetworkType", null, "network", number(0)),
        row("null app name", "AppUtils.getAppName", null, "game_name", ""),
        row("app name kept as it is", "AppUtils.getAppName", "  Demo  ", "game_name", "  Demo  "),
        row("app name beyond the BMP", "AppUtils.getAppName", "游戏\uD83D\uDE00", "game_name", "游戏\uD83D\uDE00"),
        row("non-ASCII configuration value", "PropertiesUtils.getValue4Properties:QBEX_GCP_CODE", "码-1",
            "gcp_code", "码-1"),
        row("null configuration value", "PropertiesUtils.getValue4Properties:QBEX_GAME_CODE", null,
            "game_code", ""),
        row("null package name", "Context.getPackageName", null, "package_name", ""),
        row("null device id", "DeviceInfoUtils.getAndroidDeviceId", null, "android_id", ""),
        new Collected("null server version", () -> Version.SERVER_VERSION = null, "server_version", ""),
        new Collected("client version field", () -> Version.VERSION_NAME = "9.9", "client_version", "9.9"),
        new Collected("aid always empty", () -> {}, "aid", ""),
        new Collected("os always the integer 1", () -> {}, "os", number(1)));
  }

  @ParameterizedTest(name = "{0}")
  @MethodSource("collectedValues")
  void collectedValue(Collected row) {
    row.script().run();
    Context context = Driver.context();
    SdkDrive.initSdkDrive(context);
    String comm = SdkDrive.getComm(context);
    assertEquals(row.expected(), member(comm, row.key()));
    assertEquals(List.of(), Host.logged("e"));
    assertTrue(collectedMembers(comm).containsAll(StressTest.PROFILE), () -> "the collection went on: " + comm);
  }

  @Test
  void aSecondStartUpReplacesTheSixteenAndKeepsTheRest() {
    Context context = Driver.context();
    SdkDrive.initSdkDrive(context);
    SdkDrive.setParam("game_name", "set by the host");
    SdkDrive.setParam("os", "7");
    SdkDrive.setParam("device_id", "not-the-android-id");
    SdkDrive.setParam("channel", "store");
    Host.answer("DeviceInfoUtils.getAndroidDeviceId", "another-id");
    SdkDrive.initSdkDrive(context);
    String comm = SdkDrive.getComm(context);
    assertAll(
        () -> assertEquals("Demo Game", member(comm, "game_name")),
        () -> assertEquals(number(1), member(comm, "os")),
        () -> assertEquals("another-id", member(comm, "android_id")),
        () -> assertEquals("not-the-android-id", member(comm, "device_id")),
        () -> assertEquals(number(0), member(comm, "id_type")),
        () -> assertEquals("store", member(comm, "channel")));
  }

  // --- failures of present host classes ---

  /** A reader called through the hooks, its fallback, and the line it logs when its member throws. */
  record Failing(String answerKey, java.util.function.Function<Context, Object> reader, Object fallback,
      String line) {
    @Override
    public String toString() {
      return answerKey;
    }
  }

  static Stream<Failing> throwingMembers() {
    return Stream.of(
        new Failing("AppUtils.getAppName", HostHooks::appName, "", "AppUtils.getAppName threw"),
        new Failing("AppUtils.getVersionName", HostHooks::versionName, "", "AppUtils.getVersionName threw"),
        new Failing("AppUtils.getVersionCodeStr", HostHooks::versionCode, "", "AppUtils.getVersionCodeStr threw"),
        new Failing("Context.getPackageName", HostHooks::packageName, "", "Context.getPackageName threw"),
        new Failing("DeviceInfoUtils.getAndroidDeviceId", HostHooks::androidDeviceId, "",
            "DeviceInfoUtils.getAndroidDeviceId threw"),
        new Failing("DeviceInfoUtils.getNetworkType", HostHooks::networkType, 0,
            "DeviceInfoUtils.getNetworkType threw"),
        new Failing("DeviceInfoUtils.isEmulator", HostHooks::isEmulator, true, "DeviceInfoUtils.isEmulator threw"),
        new Failing("PropertiesUtils.getValue4Properties:QBEX_GCP_CODE", HostHooks::gcpCode, "",
            "PropertiesUtils.getValue4Properties threw"),
        new Failing("PropertiesUtils.getValue4Properties:QBEX_GAME_CODE", HostHooks::gameCode, "",
            "PropertiesUtils.getValue4Properties threw"),
        new Failing("OwnDebugUtils.isOwnDebug", HostHooks::debugModel, false, "OwnDebugUtils.isOwnDebug threw"));
  }

  @ParameterizedTest(name = "{0}")
  @MethodSource("throwingMembers")
  void aThrowingMemberGivesItsFallbackAndOneLine(Failing row) {
    Host.answer(row.answerKey(), new IllegalStateException("host failure"));
    assertEquals(row.fallback(), row.reader().apply(Driver.context()));
    assertEquals(List.of(row.line()), Host.logged("e"));
  }

  static Stream<Failing> withoutContext() {
    return Stream.of(
        new Failing("AppUtils.getAppName", HostHooks::appName, "", "AppUtils.getAppName context is null"),
        new Failing("AppUtils.getVersionCodeStr", HostHooks::versionCode, "",
            "AppUtils.getVersionCodeStr context is null"),
        new Failing("Context.getPackageName", HostHooks::packageName, "", "Context clz is null"),
        new Failing("DeviceInfoUtils.getNetworkType", HostHooks::networkType, 0,
            "DeviceInfoUtils.getNetworkType context is null"),
        new Failing("DeviceInfoUtils.isEmulator", HostHooks::isEmulator, true,
            "DeviceInfoUtils.isEmulator context is null"),
        new Failing("PropertiesUtils.getValue4Properties", c -> HostHooks.value4Properties(c, "QBEX_GCP_CODE"), "",
            "PropertiesUtils.getValue4Properties context is null"),
        new Failing("OwnDebugUtils.isOwnDebug", HostHooks::debugModel, false,
            "OwnDebugUtils.isOwnDebug context is null"));
  }

  @ParameterizedTest(name = "{0}")
  @MethodSource("withoutContext")
  void aNullContextGivesTheFallbackWithoutCallingTheHost(Failing row) {
    assertEquals(row.fallback(), row.reader().apply(null));
    assertEquals(List.of(row.line()), Host.logged("e"));
    assertEquals(List.of(), hostCalls());
  }

  @Test
  void startUpGoesOnPastEveryThrowingMember() {
    for (String member : List.of("PropertiesUtils.getValue4Properties:QBEX_GCP_CODE",
        "PropertiesUtils.getValue4Properties:QBEX_GAME_CODE", "AppUtils.getAppName", "Context.getPackageName",
        "AppUtils.getVersionName", "DeviceInfoUtils.isEmulator", "DeviceInfoUtils.getAndroidDeviceId",
        "DeviceInfoUtils.getNetworkType", "OwnDebugUtils.isOwnDebug")) {
      Host.answer(member, new IllegalStateException(member));
    }
    Context context = Driver.context();
    SdkDrive.initSdkDrive(context);
    assertEquals(START_UP_CALLS, hostCalls().stream().map(Host.Call::toString).toList());
    assertEquals(List.of(
        "PropertiesUtils.getValue4Properties threw", "PropertiesUtils.getValue4Properties threw",
        "AppUtils.getAppName threw", "Context.getPackageName threw", "AppUtils.getVersionName threw",
        "DeviceInfoUtils.isEmulator threw", "DeviceInfoUtils.getAndroidDeviceId threw",
        "DeviceInfoUtils.getNetworkType threw", "OwnDebugUtils.isOwnDebug threw"), Host.logged("e"));
    String comm = SdkDrive.getComm(context);
    assertAll(
        () -> assertEquals("", member(comm, "game_name")),
        () -> assertEquals("", member(comm, "gcp_code")),
        () -> assertEquals(number(1), member(comm, "simulator")),
        () -> assertEquals(number(0), member(comm, "network")),
        () -> assertEquals("5.0.2", member(comm, "server_version")),
        () -> assertFalse(LogHooks.isDebug()));
  }

  @Test
  void startUpWithoutAContextReportsEachReaderAndStillCompletes() {
    SdkDrive.initSdkDrive(null);
    assertEquals(List.of(
        "PropertiesUtils.getValue4Properties context is null", "PropertiesUtils.getValue4Properties context is null",
        "AppUtils.getAppName context is null", "Context clz is null", "AppUtils.getVersionName context is null",
        "DeviceInfoUtils.isEmulator context is null", "DeviceInfoUtils.getAndroidDeviceId context is null",
        "DeviceInfoUtils.getNetworkType context is null", "OwnDebugUtils.isOwnDebug context is null"),
        Host.logged("e"));
    assertEquals(List.of(), hostCalls());
    String comm = SdkDrive.getComm(null);
    assertAll(
        () -> assertTrue(collectedMembers(comm).containsAll(StressTest.PROFILE), comm),
        () -> assertEquals("", member(comm, "gcp_code")),
        () -> assertEquals("", member(comm, "game_code")),
        () -> assertEquals("", member(comm, "game_name")),
        () -> assertEquals("", member(comm, "package_name")),
        () -> assertEquals("", member(comm, "game_version")),
        () -> assertEquals(number(1), member(comm, "simulator")),
        () -> assertEquals("", member(comm, "android_id")),
        () -> assertEquals(number(0), member(comm, "network")),
        () -> assertEquals("5.0.2", member(comm, "server_version")),
        () -> assertEquals("5.0.2.13", member(comm, "client_version")),
        () -> assertEquals(number(1), member(comm, "os")));
  }

  // --- the debug switch ---

  @Test
  void theDebugSwitchDecidesTheDebugLinesOfEachStartUp() {
    Context context = Driver.context();
    Host.answer("OwnDebugUtils.isOwnDebug", Boolean.FALSE);
    SdkDrive.initSdkDrive(context);
    assertFalse(LogHooks.isDebug());
    SdkDrive.invokeJob(context, KEY, "{}");
    SdkDrive.parseJob(context, KEY, SdkDrive.invokeJob(context, KEY, "{}"));
    assertEquals(List.of(), Host.logged("d"));

    Host.answer("OwnDebugUtils.isOwnDebug", Boolean.TRUE);
    SdkDrive.initSdkDrive(context);
    assertTrue(LogHooks.isDebug());
    SdkDrive.invokeJob(context, KEY, "{}");
    assertEquals(1, Host.logged("d").size());

    Host.answer("OwnDebugUtils.isOwnDebug", Boolean.FALSE);
    SdkDrive.initSdkDrive(context);
    SdkDrive.invokeJob(context, KEY, "{}");
    assertEquals(1, Host.logged("d").size());
  }

  @Test
  void theConfigurationReaderPassesAnyKeyThrough() {
    Host.answer("PropertiesUtils.getValue4Properties:QBEX_CHANNEL", "渠道");
    assertEquals("渠道", HostHooks.value4Properties(Driver.context(), "QBEX_CHANNEL"));
    assertEquals("PropertiesUtils.getValue4Properties(context, \"qbex_cfg.properties\", \"qbex_game\", "
        + "\"QBEX_CHANNEL\")", hostCalls().get(0).toString());
  }
}
