package cn.qbex.vandrel.jvm;

import static org.junit.jupiter.api.Assertions.assertAll;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import cn.qbex.vandrel.core.impl.SdkDrive;
import cn.qbex.vandrel.testhost.ChildJvm;
import cn.qbex.vandrel.testhost.Driver;
import cn.qbex.vandrel.testhost.EntryHooks;
import cn.qbex.vandrel.testhost.Hooks;
import cn.qbex.vandrel.testhost.Scenario;
import java.util.List;
import org.junit.jupiter.api.Test;

/** The load hook: JNI version, the six natives, and the loads that must fail. */
class EntryTest {
  private static final int JNI_VERSION_1_6 = 0x00010006;

  @Test
  void loadBindsTheSixNatives() {
    Driver.loadWithHooks();
    SdkDrive.setParam("entry_key", "entry_value");
    assertAll(
        () -> assertEquals("entry_value", SdkDrive.getParam("entry_key")),
        () -> assertTrue(SdkDrive.getComm(Driver.context()).startsWith("{\"common\":")),
        // Bound to some handler: a row missing would throw UnsatisfiedLinkError.
        () -> SdkDrive.initSdkDrive(Driver.context()),
        () -> SdkDrive.invokeJob(Driver.context(), "0123456789abcdef", "{}"),
        () -> SdkDrive.parseJob(Driver.context(), "0123456789abcdef", ""));
  }

  @Test
  void loadHookAsksForJni16() {
    Driver.loadWithHooks();
    assertEquals(JNI_VERSION_1_6, EntryHooks.onLoad());
  }

  @Test
  void loadHookFailsOnAThreadWithoutJniEnvironment() {
    Driver.loadWithHooks();
    assertEquals(-1, EntryHooks.onLoadDetached());
  }

  /** Loads the library, then calls its load hook once more through the hooks. */
  static void loadTwice() {
    try {
      Driver.load();
      Scenario.report("loaded", "yes");
    } catch (UnsatisfiedLinkError failure) {
      Scenario.report("loaded", failure.getMessage());
    }
    Hooks.load();
    Scenario.report("onLoad", EntryHooks.onLoad());
  }

  @Test
  void loadFailsWithoutTheDriverClass() {
    ChildJvm.Result child = ChildJvm.create().without("cn/qbex/vandrel/core/impl/SdkDrive").run(EntryTest.class, "loadTwice");
    assertFailedLoad(child);
  }

  @Test
  void loadFailsWhenANativeCannotBeRegistered() {
    ChildJvm.Result child = ChildJvm.create().withVariant("sdkdrive-missing-getcomm").run(EntryTest.class, "loadTwice");
    assertFailedLoad(child);
  }

  private static void assertFailedLoad(ChildJvm.Result child) {
    assertAll(
        // The JVM rejects the library because its load hook returned -1.
        () -> assertTrue(child.fact("loaded").contains("0xFFFFFFFF"), child.fact("loaded")),
        () -> assertEquals("-1", child.fact("onLoad")),
        () -> assertEquals(List.of(), child.systemLog()));
  }
}
