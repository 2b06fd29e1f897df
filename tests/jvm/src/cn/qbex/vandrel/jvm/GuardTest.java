package cn.qbex.vandrel.jvm;

import static org.junit.jupiter.api.Assertions.assertAll;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import cn.qbex.vandrel.core.impl.SdkDrive;
import cn.qbex.vandrel.testhost.CommMapHooks;
import cn.qbex.vandrel.testhost.Driver;
import cn.qbex.vandrel.testhost.GuardHooks;
import cn.qbex.vandrel.testhost.Host;
import java.util.List;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.ValueSource;

/** No C++ exception reaches the JVM: a native that fails gives its safe result and logs one error line. */
class GuardTest {
  @BeforeEach
  void freshHost() {
    Driver.loadWithHooks();
    Host.reset();
  }

  @ParameterizedTest(name = "{0}")
  @ValueSource(strings = {"bad_alloc", "logic", "deep", "unknown"})
  void aFailingBodyGivesAnEmptyStringAndOneErrorLine(String kind) {
    assertEquals("", GuardHooks.fail(kind));
    List<String> errors = Host.logged("e");
    assertEquals(1, errors.size(), errors.toString());
    assertTrue(errors.get(0).startsWith("fail failed: "), errors.get(0));
  }

  @Test
  void aBodyThatSucceedsGivesItsOwnResult() {
    assertEquals("ok", GuardHooks.fail("none"));
    assertEquals(List.of(), Host.calls());
  }

  @Test
  void paramNativesSurviveAMapThatIsNoObject() {
    // Other native code may put any JSON value in the map; member access on
    // an array is a JSON logic error inside setParam and getParam.
    CommMapHooks.assign("[1]");
    SdkDrive.setParam("key", "value");
    String read = SdkDrive.getParam("key");
    String comm = SdkDrive.getComm(Driver.context());
    assertAll(
        () -> assertEquals("", read),
        () -> assertEquals("{\"common\":[1]}", comm),
        () -> assertEquals(2, Host.logged("e").size(), Host.logged("e").toString()),
        () -> assertTrue(Host.logged("e").get(0).startsWith("setParam failed: ")),
        () -> assertTrue(Host.logged("e").get(1).startsWith("getParam failed: ")));
  }
}
