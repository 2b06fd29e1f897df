package cn.qbex.vandrel.jvm;

import static cn.qbex.vandrel.jvm.MiniJson.number;
import static org.junit.jupiter.api.Assertions.assertAll;
import static org.junit.jupiter.api.Assertions.assertEquals;

import android.content.Context;
import cn.qbex.vandrel.core.impl.SdkDrive;
import cn.qbex.vandrel.testhost.ChildJvm;
import cn.qbex.vandrel.testhost.Driver;
import cn.qbex.vandrel.testhost.Host;
import cn.qbex.vandrel.testhost.LogHooks;
import cn.qbex.vandrel.testhost.Scenario;
import java.util.List;
import java.util.Map;
import java.util.stream.Stream;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.MethodSource;

/** Start-up in a child JVM whose host classes are absent or lack the members called. */
class ProfileMissingClassesTest {
  static final String APP = "cn/qbex/support/AppUtils";
  static final String VERSION = "cn/qbex/vandrel/Version";
  static final String DEVICE = "cn/qbex/support/device/DeviceInfoUtils";
  static final String PROPERTIES = "cn/qbex/support/PropertiesUtils";
  static final String DEBUG = "cn/qbex/support/mossgate/OwnDebugUtils";

  static void startUp() {
    Driver.loadWithHooks();
    Context context = Driver.context();
    SdkDrive.initSdkDrive(context);
    Scenario.report("comm", SdkDrive.getComm(context));
    Scenario.report("errors", String.join("|", Host.logged("e")));
    Scenario.report("debug", LogHooks.isDebug());
  }

  /**
   * A child set-up, the error lines of its start-up in order, the members
   * expected in getComm (the key "" stands for the whole text) and the debug
   * flag after.
   */
  record Case(String name, ChildJvm child, List<String> errors, Map<String, Object> members, boolean debug) {
    @Override
    public String toString() {
      return name;
    }
  }

  static final String WHOLE = "";

  static ChildJvm child() {
    return ChildJvm.create().withEnv("VANDREL_BUILD_PROP", "");
  }

  static Stream<Case> cases() {
    return Stream.of(
        new Case("AppUtils absent", child().without(APP),
            List.of("AppUtils clz is null", "AppUtils clz is null"),
            Map.of("game_name", "", "game_version", "", "package_name", "cn.qbex.demo"), true),
        new Case("Version absent", child().without(VERSION),
            List.of("Version clz is null", "Version clz is null"),
            Map.of("server_version", "", "client_version", ""), true),
        new Case("DeviceInfoUtils absent", child().without(DEVICE),
            List.of("DeviceInfoUtils clz is null", "UUIDUtils clz is null", "DeviceInfoUtils clz is null"),
            Map.of("simulator", number(1), "android_id", "", "network", number(0)), true),
        new Case("PropertiesUtils absent", child().without(PROPERTIES),
            List.of("PropertiesUtils clz is null", "PropertiesUtils clz is null"),
            Map.of("gcp_code", "", "game_code", ""), true),
        new Case("OwnDebugUtils absent", child().without(DEBUG),
            List.of("OwnDebugUtils clz is null"),
            Map.of("game_name", "Demo Game"), false),
        new Case("every support class absent",
            child().without(APP).without(VERSION).without(DEVICE).without(PROPERTIES).without(DEBUG),
            List.of("PropertiesUtils clz is null", "PropertiesUtils clz is null", "AppUtils clz is null",
                "Version clz is null", "Version clz is null", "AppUtils clz is null",
                "DeviceInfoUtils clz is null", "UUIDUtils clz is null", "DeviceInfoUtils clz is null",
                "OwnDebugUtils clz is null"),
            Map.of(WHOLE, "{\"common\":{\"aid\":\"\",\"android_id\":\"\",\"client_version\":\"\",\"game_code\":\"\","
                + "\"game_name\":\"\",\"game_version\":\"\",\"gcp_code\":\"\",\"mobile_brand\":\"\","
                + "\"mobile_mfrs\":\"\",\"mobile_model\":\"\",\"network\":0,\"os\":1,\"os_version\":\"\","
                + "\"package_name\":\"cn.qbex.demo\",\"server_version\":\"\",\"simulator\":1}}"),
            false),
        new Case("classes present without the members called", child().withVariant("members-missing"),
            List.of("PropertiesUtils.getValue4Properties not found", "PropertiesUtils.getValue4Properties not found",
                "AppUtils.getAppName not found", "Context.getPackageName not found",
                "Version.SERVER_VERSION not found", "Version.VERSION_NAME not found",
                "AppUtils.getVersionName not found", "DeviceInfoUtils.isEmulator not found",
                "DeviceInfoUtils.getAndroidDeviceId not found", "DeviceInfoUtils.getNetworkType not found",
                "OwnDebugUtils.isOwnDebug not found"),
            Map.of(WHOLE, "{\"common\":{\"aid\":\"\",\"android_id\":\"\",\"client_version\":\"\",\"game_code\":\"\","
                + "\"game_name\":\"\",\"game_version\":\"\",\"gcp_code\":\"\",\"mobile_brand\":\"\","
                + "\"mobile_mfrs\":\"\",\"mobile_model\":\"\",\"network\":0,\"os\":1,\"os_version\":\"\","
                + "\"package_name\":\"\",\"server_version\":\"\",\"simulator\":1}}"),
            false));
  }

  @ParameterizedTest(name = "{0}")
  @MethodSource("cases")
  void startUpReportsEachMissingPieceInOrder(Case row) {
    ChildJvm.Result result = row.child().run(ProfileMissingClassesTest.class, "startUp");
    String comm = result.fact("comm");
    assertAll(
        () -> assertEquals(String.join("|", row.errors()), result.fact("errors")),
        () -> assertEquals(String.valueOf(row.debug()), result.fact("debug")),
        () -> row.members().forEach((key, value) ->
            assertEquals(value, key.equals(WHOLE) ? comm : ProfileTest.member(comm, key), key)),
        () -> assertEquals(List.of(), result.systemLog()));
  }
}
