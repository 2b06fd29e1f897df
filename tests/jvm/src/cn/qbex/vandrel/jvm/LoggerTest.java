package cn.qbex.vandrel.jvm;

import static org.junit.jupiter.api.Assertions.assertAll;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;

import cn.qbex.vandrel.testhost.ChildJvm;
import cn.qbex.vandrel.testhost.Driver;
import cn.qbex.vandrel.testhost.Host;
import cn.qbex.vandrel.testhost.LogHooks;
import cn.qbex.vandrel.testhost.Scenario;
import java.util.Collections;
import java.util.List;
import java.util.function.Consumer;
import java.util.stream.Stream;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;

/** The logging bridge: Logger::D, I, E and LogHandler, the debug flag and a missing host logger. */
class LoggerTest {
  private static final String TAG = "vandrel_jni";
  private static final String MISSING_LOGGER_LINE = "E/vandrel_jni: Logger clz is null";

  @BeforeEach
  void freshHost() {
    Driver.loadWithHooks();
    Host.reset();
    LogHooks.setDebug(true);
  }

  @AfterEach
  void debugBackOn() {
    LogHooks.setDebug(true);
  }

  /** Every host call so far, as text. */
  static List<String> hostCalls() {
    return Host.calls().stream().map(Host.Call::toString).toList();
  }

  static Stream<Arguments> levels() {
    Consumer<String> d = LogHooks::d;
    Consumer<String> i = LogHooks::i;
    Consumer<String> e = LogHooks::e;
    Consumer<String> handler = LogHooks::logHandler;
    return Stream.of(
        Arguments.of("d", d, "Logger.d(\"vandrel_jni\", \"%s\")"),
        Arguments.of("i", i, "Logger.i(\"vandrel_jni\", \"%s\")"),
        Arguments.of("e", e, "Logger.e(\"vandrel_jni\", \"%s\")"),
        Arguments.of("logHandler", handler, "Logger.logHandler(\"%s\")"));
  }

  @ParameterizedTest(name = "{0}")
  @MethodSource("levels")
  void eachLevelCallsItsHostMethodOnceWithTheMessageUnchanged(String level, Consumer<String> log, String call) {
    String message = "\u8BF7\u6C42 \u00E9 \uD83D\uDE00 100%";
    log.accept(message);
    assertEquals(List.of(String.format(call, message)), hostCalls());
  }

  @ParameterizedTest(name = "{0}")
  @MethodSource("levels")
  void anEmptyMessageArrivesAsAnEmptyString(String level, Consumer<String> log, String call) {
    log.accept("");
    assertEquals(List.of(String.format(call, "")), hostCalls());
  }

  @ParameterizedTest(name = "{0}")
  @MethodSource("levels")
  void onlyDebugLinesStopWhileDebugIsOff(String level, Consumer<String> log, String call) {
    LogHooks.setDebug(false);
    log.accept("while off");
    List<String> expected = level.equals("d") ? List.of() : List.of(String.format(call, "while off"));
    assertEquals(expected, hostCalls());
  }

  @Test
  void theMessageEndsAtItsFirstZeroByte() {
    LogHooks.eBytes(new byte[] {'a', 'b', 0, 'c', 'd'});
    assertEquals(List.of("ab"), Host.logged("e"));
  }

  @Test
  void bytesThatAreNotUtf8ArriveAsReplacementCharacters() {
    LogHooks.eBytes(new byte[] {'a', (byte) 0xFF, 'b', (byte) 0xC3});
    assertEquals(List.of("a\uFFFDb\uFFFD"), Host.logged("e"));
  }

  @Test
  void aHostLoggerThatThrowsDoesNotReachTheCaller() {
    Host.answer("Logger.e", new IllegalStateException("host logger broke"));
    LogHooks.e("first");
    LogHooks.e("second");
    assertEquals(List.of("first", "second"), Host.logged("e"));
  }

  @Test
  void theCallersPendingExceptionSurvivesTheLogCall() {
    IllegalStateException pending = assertThrows(IllegalStateException.class, () -> LogHooks.eWhilePending("logged anyway"));
    assertEquals("pending before logging", pending.getMessage());
    assertEquals(List.of("logged anyway"), Host.logged("e"));
  }

  @Test
  void manyLinesInOneNativeCallGiveBackTheirReferences() {
    LogHooks.eRepeatedly("again", 200);
    assertEquals(Collections.nCopies(200, "again"), Host.logged("e"));
  }

  // --- child JVMs: the flag at load, the host logger missing or incomplete ---

  static void atLoad() {
    Driver.loadWithHooks();
    Scenario.report("debug", LogHooks.isDebug());
    LogHooks.d("first line");
    Scenario.report("calls", hostCalls());
  }

  @Test
  void debugIsOnAtLoadAndDebugLinesAreDelivered() {
    ChildJvm.Result child = ChildJvm.create().run(LoggerTest.class, "atLoad");
    assertAll(
        () -> assertEquals("true", child.fact("debug")),
        () -> assertEquals("[Logger.d(\"" + TAG + "\", \"first line\")]", child.fact("calls")));
  }

  static void everyLevelWithoutLogger() {
    Driver.loadWithHooks();
    LogHooks.d("d while on");
    LogHooks.i("i");
    LogHooks.e("e");
    LogHooks.logHandler("handler");
    LogHooks.eBytes(new byte[] {'x'});
    LogHooks.setDebug(false);
    LogHooks.d("d while off");
    LogHooks.d("d while off again");
    Scenario.report("calls", Host.calls().size());
  }

  @Test
  void aMissingLoggerGivesOneSystemLogLinePerCallThatWouldHaveLogged() {
    ChildJvm.Result child =
        ChildJvm.create().without("cn/qbex/vandrel/base/utils/Logger").run(LoggerTest.class, "everyLevelWithoutLogger");
    assertAll(
        () -> assertEquals(Collections.nCopies(5, MISSING_LOGGER_LINE), child.systemLog()),
        () -> assertEquals("0", child.fact("calls")));
  }

  static void loggerWithoutLogHandler() {
    Driver.loadWithHooks();
    LogHooks.logHandler("dropped");
    LogHooks.e("still delivered");
    Scenario.report("calls", hostCalls());
  }

  @Test
  void aLoggerWithoutTheMethodDropsTheLineQuietly() {
    ChildJvm.Result child =
        ChildJvm.create().withVariant("logger-without-loghandler").run(LoggerTest.class, "loggerWithoutLogHandler");
    assertAll(
        () -> assertEquals("[Logger.e(\"" + TAG + "\", \"still delivered\")]", child.fact("calls")),
        () -> assertEquals(List.of(), child.systemLog()));
  }
}
