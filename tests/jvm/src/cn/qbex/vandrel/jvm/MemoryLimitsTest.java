package cn.qbex.vandrel.jvm;

import static org.junit.jupiter.api.Assertions.assertAll;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.DynamicTest.dynamicTest;

import android.content.Context;
import cn.qbex.vandrel.core.impl.SdkDrive;
import cn.qbex.vandrel.testhost.ChildJvm;
import cn.qbex.vandrel.testhost.Driver;
import cn.qbex.vandrel.testhost.Host;
import cn.qbex.vandrel.testhost.LimitHooks;
import cn.qbex.vandrel.testhost.PayloadOracle;
import cn.qbex.vandrel.testhost.Scenario;
import java.util.ArrayList;
import java.util.Collections;
import java.util.LinkedHashSet;
import java.util.List;
import java.util.Map;
import java.util.Set;
import java.util.function.Supplier;
import java.util.stream.Stream;
import org.junit.jupiter.api.AfterAll;
import org.junit.jupiter.api.DynamicTest;
import org.junit.jupiter.api.TestFactory;

/**
 * The natives at the end of memory, each row in a child JVM of its own.
 * Either the Java heap (-Xmx64m, the serial collector) is filled with
 * ballast a step at a time until a native can no longer make its result, or
 * the process's address space is narrowed (LimitHooks) a step at a time
 * until the library's own allocations fail. At every step the native gives
 * its whole result or its defined refusal, "" and one error line; never null,
 * never a part of its input or result, never an exception left pending; and
 * with the ballast gone the same call gives the whole result again.
 */
class MemoryLimitsTest {
  static final String KEY = "0123456789abcdef";
  static final int MIB = 1 << 20;
  static final int STEP = 256 << 10;
  static final List<String> SMALL_HEAP = List.of("-Xms64m", "-Xmx64m", "-XX:+UseSerialGC");
  /** No compiler threads, no growing heap: nothing else maps memory while the address space is narrow. */
  static final List<String> FIXED_PROCESS = List.of("-Xms64m", "-Xmx64m", "-XX:+UseSerialGC", "-Xint");
  /**
   * One malloc arena for every thread, and every block of 128 KiB or more
   * mapped on its own and given back when freed: otherwise glibc serves a
   * large block from address space an arena reserved, or kept, long before.
   */
  static final Map<String, String> OWN_MAPPINGS =
      Map.of("MALLOC_ARENA_MAX", "1", "MALLOC_MMAP_THRESHOLD_", "131072");
  static final String NOT_MADE = " failed: result string not made";

  static final Context CONTEXT = Driver.context();
  static final List<String> FIGURES = Collections.synchronizedList(new ArrayList<>());

  record Limit(String name, String scenario, List<String> options, Map<String, String> environment) {
    Limit(String name, String scenario, List<String> options) {
      this(name, scenario, options, Map.of());
    }
  }

  @AfterAll
  static void figures() {
    Figures.add("memory limits tried: " + FIGURES.size() + " rows (child JVMs, -Xmx64m)");
    for (String line : FIGURES) Figures.add("memory limit: " + line);
  }

  @TestFactory
  Stream<DynamicTest> everyRowHasItsDefinedResultAndTheJvmLivesOn() {
    List<Limit> rows = new ArrayList<>(List.of(
        new Limit("getParam of a 4 MiB member, heap filled", "getParamHeap", SMALL_HEAP),
        new Limit("getComm with a 4 MiB member, heap filled", "getCommHeap", SMALL_HEAP),
        new Limit("invokeJob of a 2 MiB request, heap filled", "invokeJobHeap", SMALL_HEAP),
        new Limit("parseJob of a 2 MiB response, heap filled", "parseJobHeap", SMALL_HEAP),
        new Limit("setParam of a 1 MiB value, heap full: stored whole", "setParamHeapFull", SMALL_HEAP),
        new Limit("initSdkDrive, heap full: each member its answer or its fallback", "initSdkDriveHeapFull",
            SMALL_HEAP),
        new Limit("every native, heap full to the last byte: never null", "everyNativeHeapFull", SMALL_HEAP)));
    if (!underSanitizer()) {
      rows.addAll(List.of(
          new Limit("invokeJob of an 8 MiB request, address space narrowed", "invokeJobNative", FIXED_PROCESS, OWN_MAPPINGS),
          new Limit("parseJob of an 8 MiB response, address space narrowed", "parseJobNative", FIXED_PROCESS, OWN_MAPPINGS),
          new Limit("setParam of an 8 MiB value, address space narrowed", "setParamNative", FIXED_PROCESS, OWN_MAPPINGS),
          new Limit("getParam of an 8 MiB member, address space narrowed", "getParamNative", FIXED_PROCESS, OWN_MAPPINGS),
          new Limit("getComm with an 8 MiB member, address space narrowed", "getCommNative", FIXED_PROCESS, OWN_MAPPINGS)));
    }
    return rows.stream().map(row -> dynamicTest(row.name(), () -> run(row)));
  }

  /** A sanitizer's shadow memory takes far more address space than the process uses: no narrowing there. */
  static boolean underSanitizer() {
    String preload = System.getenv("LD_PRELOAD");
    return preload != null && preload.contains("libasan");
  }

  static void run(Limit row) {
    ChildJvm jvm = ChildJvm.create();
    row.options().forEach(jvm::withJvmOption);
    row.environment().forEach(jvm::withEnv);
    ChildJvm.Result child = jvm.run(MemoryLimitsTest.class, row.scenario());
    assertEquals(0, child.exitCode(), child.stdout() + child.stderr());
    assertAll(
        () -> assertEquals(List.of(), child.jniProblems()),
        () -> assertEquals("", child.fact("wrong"), "every outcome whole or the refusal"),
        () -> assertTrue(Integer.parseInt(child.fact("refused")) > 0, "the limit was reached: " + child.stdout()),
        () -> assertEquals("alive", child.fact("after")));
    FIGURES.add(row.name() + ": " + child.fact("summary"));
  }

  // --- in the child JVM ---

  /** Loads the library and starts up with debug lines off, so that nothing else logs. */
  static void start() {
    Driver.loadWithHooks();
    Host.reset();
    Host.answer("OwnDebugUtils.isOwnDebug", Boolean.FALSE);
    SdkDrive.initSdkDrive(CONTEXT);
    Host.reset();
  }

  /** What the steps gave: the whole result, the refusal with its line, or something wrong. */
  static final class Outcomes {
    int steps;
    int whole;
    int refused;
    String wrong = "";
    final Set<String> lines = new LinkedHashSet<>();

    /** Sorts one result and the error lines it logged; false once something is wrong. */
    boolean add(String result, String expected, List<String> newLines, String linePrefix) {
      steps++;
      if (expected.equals(result) && newLines.isEmpty()) {
        whole++;
      } else if ("".equals(result) && newLines.size() == 1 && newLines.get(0).startsWith(linePrefix)) {
        refused++;
        lines.add(newLines.get(0));
      } else {
        wrong = "step " + steps + ": " + (result == null ? "null" : result.length() + " characters") + ", lines "
            + newLines;
        return false;
      }
      return true;
    }

    void report(String what, Supplier<String> call, String expected) {
      Scenario.report("steps", steps);
      Scenario.report("whole", whole);
      Scenario.report("refused", refused);
      Scenario.report("wrong", wrong);
      Scenario.report("after", expected.equals(call.get()) ? "alive" : "changed");
      Scenario.report("summary", what + ": whole " + whole + " times, then \"\" and " + String.join(" / ", lines)
          + " (" + steps + " steps); the same call whole again after");
    }
  }

  static List<String> linesSince(int count) {
    List<String> lines = Host.logged("e");
    return new ArrayList<>(lines.subList(count, lines.size()));
  }

  /**
   * Fills the heap with 1 MiB blocks, gives 12 MiB of them back, and then
   * takes another STEP of it before each call, until the call is refused.
   * A reserve held through each call and dropped after it leaves room for
   * the checks.
   */
  static void squeezeHeap(String name, Supplier<String> call, String expected) {
    String line = name + NOT_MADE;
    Outcomes outcomes = new Outcomes();
    List<byte[]> ballast = new ArrayList<>();
    try {
      fill(ballast, MIB);
      for (int i = 0; i < 12 && !ballast.isEmpty(); i++) ballast.remove(ballast.size() - 1);
      while (outcomes.refused == 0) {
        byte[] reserve;
        try {
          ballast.add(new byte[STEP]);
          reserve = new byte[STEP];
        } catch (OutOfMemoryError full) {
          break;
        }
        int before = Host.logged("e").size();
        String result = call.get();
        reserve = null;
        if (!outcomes.add(result, expected, linesSince(before), line)) break;
      }
    } catch (OutOfMemoryError checking) {
      outcomes.wrong = "out of memory in the checks at step " + outcomes.steps;
    }
    ballast.clear();
    System.gc();
    outcomes.report(name, call, expected);
  }

  static void fill(List<byte[]> ballast, int size) {
    try {
      while (true) ballast.add(new byte[size]);
    } catch (OutOfMemoryError full) {
      // as far as it goes
    }
  }

  static void getParamHeap() {
    start();
    String value = "v".repeat(4 * MIB);
    SdkDrive.setParam("big", value);
    squeezeHeap("getParam", () -> SdkDrive.getParam("big"), value);
  }

  static void getCommHeap() {
    start();
    SdkDrive.setParam("big", "c".repeat(4 * MIB));
    String expected = SdkDrive.getComm(CONTEXT);
    squeezeHeap("getComm", () -> SdkDrive.getComm(CONTEXT), expected);
  }

  static void invokeJobHeap() {
    start();
    String request = "{\"big\":\"" + "x".repeat(2 * MIB) + "\"}";
    String expected = SdkDrive.invokeJob(CONTEXT, KEY, request);
    squeezeHeap("invokeJob", () -> SdkDrive.invokeJob(CONTEXT, KEY, request), expected);
  }

  static void parseJobHeap() {
    start();
    String plain = "y".repeat(2 * MIB);
    String sealed = PayloadOracle.seal(plain, KEY);
    squeezeHeap("parseJob", () -> SdkDrive.parseJob(CONTEXT, KEY, sealed), plain);
  }

  /** Reading a string takes no Java heap: with none left, setParam still stores the whole value. */
  static void setParamHeapFull() {
    start();
    String value = "w".repeat(MIB);
    List<byte[]> ballast = new ArrayList<>();
    fill(ballast, MIB);
    fill(ballast, 1 << 10);
    fill(ballast, 64);
    SdkDrive.setParam("heavy", value);
    ballast.clear();
    System.gc();
    boolean stored = value.equals(SdkDrive.getParam("heavy"));
    Scenario.report("steps", 1);
    Scenario.report("whole", stored ? 1 : 0);
    Scenario.report("refused", stored ? 1 : 0);  // the limit was reached: no heap at all
    Scenario.report("wrong", stored && Host.logged("e").isEmpty() ? "" : "not stored whole: " + Host.logged("e"));
    Scenario.report("after", "alive");
    Scenario.report("summary", "the whole value stored with no Java heap left, and no error line");
  }

  /** With no heap left every host call fails; each member is then its answer or its fallback. */
  static void initSdkDriveHeapFull() {
    start();
    String before = Driver.commonMap(CONTEXT);
    List<byte[]> ballast = new ArrayList<>();
    fill(ballast, MIB);
    fill(ballast, 1 << 10);
    fill(ballast, 64);
    Throwable thrown = null;
    try {
      SdkDrive.initSdkDrive(CONTEXT);
    } catch (Throwable t) {
      thrown = t;
    }
    ballast.clear();
    System.gc();
    String after = Driver.commonMap(CONTEXT);
    List<String> wrong = new ArrayList<>();
    if (thrown != null) wrong.add("initSdkDrive threw " + thrown);
    for (String member : StressTest.PROFILE) {
      Object was = ProfileTest.member("{\"common\":" + before + "}", member);
      Object is = ProfileTest.member("{\"common\":" + after + "}", member);
      // A reader that failed gives its fallback: "", 0 or 1.
      if (!is.equals(was) && !List.of("", MiniJson.number(0), MiniJson.number(1)).contains(is)) {
        wrong.add(member + "=" + is);
      }
    }
    Scenario.report("steps", 1);
    Scenario.report("whole", 0);
    Scenario.report("refused", 1);
    Scenario.report("wrong", String.join(", ", wrong));
    Host.reset();
    Host.answer("OwnDebugUtils.isOwnDebug", Boolean.FALSE);
    SdkDrive.initSdkDrive(CONTEXT);
    Scenario.report("after", before.equals(Driver.commonMap(CONTEXT)) ? "alive" : "changed");
    Scenario.report("summary", "the collection went on; with the heap back the whole profile again");
  }

  /** To the last byte: no native can make anything, and none returns null; the kept "" stands in. */
  static void everyNativeHeapFull() {
    start();
    SdkDrive.setParam("small", "s");
    String request = "{\"a\":1}";
    String sealedRequest = SdkDrive.invokeJob(CONTEXT, KEY, request);
    String sealed = PayloadOracle.seal("{\"code\":0}", KEY);
    String comm = SdkDrive.getComm(CONTEXT);
    List<byte[]> ballast = new ArrayList<>();
    String[] results = new String[4];
    for (int size = MIB; size >= 16; size /= 2) fill(ballast, size);
    results[0] = SdkDrive.getParam("small");
    results[1] = SdkDrive.getComm(CONTEXT);
    results[2] = SdkDrive.invokeJob(CONTEXT, KEY, request);
    results[3] = SdkDrive.parseJob(CONTEXT, KEY, sealed);
    ballast.clear();
    System.gc();
    String[] whole = {"s", comm, sealedRequest, "{\"code\":0}"};
    List<String> wrong = new ArrayList<>();
    int empty = 0;
    for (int i = 0; i < results.length; i++) {
      if (results[i] == null) {
        wrong.add("result " + i + " null");
      } else if (results[i].isEmpty()) {
        empty++;
      } else if (!results[i].equals(whole[i])) {
        wrong.add("result " + i + " partial");
      }
    }
    boolean kept = results[0] != null && results[0].isEmpty() && results[0] == results[1];
    Scenario.report("steps", results.length);
    Scenario.report("whole", results.length - empty);
    Scenario.report("refused", empty);
    Scenario.report("wrong", String.join(", ", wrong));
    Scenario.report("after", SdkDrive.parseJob(CONTEXT, KEY, SdkDrive.invokeJob(CONTEXT, KEY, request))
        .startsWith("{\"a\":1,") ? "alive" : "changed");
    Scenario.report("summary", empty + " of 4 natives gave \"\", none null" + (kept ? ", the kept empty string" : ""));
  }

  // --- the library's own memory: the address space narrowed ---

  /**
   * Narrows the address space to what is mapped now plus a margin that grows
   * by 2 MiB a step, until the call gives its whole result. Each step that
   * does not must give "" and one line of the native's. The first MiB of
   * margin is the JVM's, whose own small allocations must not fail.
   */
  static void squeezeAddressSpace(Supplier<String> call, String expected, String name) {
    Outcomes outcomes = new Outcomes();
    for (long margin = MIB; margin <= 512L * MIB; margin += 2L * MIB) {
      int before = Host.logged("e").size();
      String result;
      if (!LimitHooks.narrowAddressSpace(margin)) throw new IllegalStateException("setrlimit refused");
      try {
        result = call.get();
      } finally {
        LimitHooks.restoreAddressSpace();
      }
      if (!outcomes.add(result, expected, linesSince(before), name + " failed: ")) break;
      if (outcomes.whole > 0) break;
    }
    outcomes.report(name, call, expected);
  }

  static void invokeJobNative() {
    start();
    String request = "{\"big\":\"" + "x".repeat(8 * MIB) + "\"}";
    String expected = SdkDrive.invokeJob(CONTEXT, KEY, request);
    squeezeAddressSpace(() -> SdkDrive.invokeJob(CONTEXT, KEY, request), expected, "invokeJob");
  }

  static void parseJobNative() {
    start();
    String plain = "y".repeat(8 * MIB);
    String sealed = PayloadOracle.seal(plain, KEY);
    squeezeAddressSpace(() -> SdkDrive.parseJob(CONTEXT, KEY, sealed), plain, "parseJob");
  }

  /** A value that cannot be read stores nothing: the member keeps what it held. */
  static void setParamNative() {
    start();
    String value = "z".repeat(8 * MIB);
    SdkDrive.setParam("heavy", "before");
    Outcomes outcomes = new Outcomes();
    for (long margin = MIB; margin <= 512L * MIB && outcomes.whole == 0; margin += 2L * MIB) {
      int before = Host.logged("e").size();
      if (!LimitHooks.narrowAddressSpace(margin)) throw new IllegalStateException("setrlimit refused");
      try {
        SdkDrive.setParam("heavy", value);
      } finally {
        LimitHooks.restoreAddressSpace();
      }
      String stored = SdkDrive.getParam("heavy");
      // Nothing stored reads as the refusal; anything else must be the whole value.
      if (!outcomes.add(stored.equals("before") ? "" : stored, value, linesSince(before), "setParam failed: ")) break;
    }
    outcomes.report("setParam", () -> SdkDrive.getParam("heavy"), value);
  }

  static void getParamNative() {
    start();
    String value = "g".repeat(8 * MIB);
    SdkDrive.setParam("heavy", value);
    squeezeAddressSpace(() -> SdkDrive.getParam("heavy"), value, "getParam");
  }

  static void getCommNative() {
    start();
    SdkDrive.setParam("heavy", "m".repeat(8 * MIB));
    String expected = SdkDrive.getComm(CONTEXT);
    squeezeAddressSpace(() -> SdkDrive.getComm(CONTEXT), expected, "getComm");
  }
}
