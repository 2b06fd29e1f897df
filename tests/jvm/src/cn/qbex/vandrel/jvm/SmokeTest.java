package cn.qbex.vandrel.jvm;

import static org.junit.jupiter.api.Assertions.assertEquals;

import cn.qbex.vandrel.core.impl.SdkDrive;
import cn.qbex.vandrel.testhost.ChildJvm;
import cn.qbex.vandrel.testhost.Driver;
import cn.qbex.vandrel.testhost.Scenario;
import org.junit.jupiter.api.Test;

class SmokeTest {
  static void untouchedMap() {
    Driver.load();
    Scenario.report("comm", SdkDrive.getComm(Driver.context()));
  }

  @Test
  void freshProcessSeesNullMap() {
    ChildJvm.Result child = ChildJvm.create().run(SmokeTest.class, "untouchedMap");
    assertEquals(0, child.exitCode(), child.stderr());
    assertEquals("{\"common\":null}", child.fact("comm"));
    assertEquals(java.util.List.of(), child.jniProblems());
  }

  @Test
  void setThenGet() {
    Driver.load();
    SdkDrive.setParam("x", "\uD83D\uDE00");
    assertEquals("\uD83D\uDE00", SdkDrive.getParam("x"));
  }
}
