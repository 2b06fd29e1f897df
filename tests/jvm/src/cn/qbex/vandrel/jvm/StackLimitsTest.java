package cn.qbex.vandrel.jvm;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.DynamicTest.dynamicTest;

import android.content.Context;
import cn.qbex.vandrel.core.impl.SdkDrive;
import cn.qbex.vandrel.testhost.ChildJvm;
import cn.qbex.vandrel.testhost.Driver;
import cn.qbex.vandrel.testhost.Host;
import cn.qbex.vandrel.testhost.LogHooks;
import cn.qbex.vandrel.testhost.NestingHooks;
import cn.qbex.vandrel.testhost.PayloadOracle;
import cn.qbex.vandrel.testhost.RequestHooks;
import cn.qbex.vandrel.testhost.Scenario;
import java.util.ArrayList;
import java.util.List;
import java.util.Locale;
import java.util.concurrent.Callable;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.atomic.AtomicInteger;
import java.util.concurrent.atomic.AtomicReference;
import java.util.regex.Matcher;
import java.util.regex.Pattern;
import java.util.stream.Stream;
import org.junit.jupiter.api.AfterAll;
import org.junit.jupiter.api.DynamicTest;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.TestFactory;

/**
 * Deep nesting on small thread stacks, through every road that reads or
 * writes nested JSON: the natives (invokeJob; getComm, invokeJob, setParam
 * and initSdkDrive over a deep common map) and RequestKit and ToolKit as
 * native callers use them (the hooks library). Java threads of 256 KiB,
 * 128 KiB and 96 KiB (HotSpot keeping fewer shadow pages for these two), and
 * of 8 MiB for what fits today, each size in a child JVM whose threads get
 * exactly the stack they ask for; depths 999, 1000, 1001
 * and 100,000; arrays, objects and mixed; standard and lenient text
 * (comments and trailing commas). Each row has its defined result, and
 * after it both its thread and the JVM still seal a request.
 */
class StackLimitsTest {
  static final String KEY = "0123456789abcdef";
  static final long KIB = 1024;
  static final String TOO_DEEP = "nests too deeply for this thread";
  static final String READER_LIMIT = "Exceeded stackLimit in readValue().";
  static final Pattern ENVELOPE = Pattern.compile("\\{\"p\":\"((?:[0-9a-f]{32})+)\"\\}");
  static final String DEEP_MEMBER = "zz_deep";  // sorts after every collected member
  static final int[] DEPTHS = {999, 1000, 1001, 100_000};

  static final Context CONTEXT = Driver.context();
  static final AtomicInteger TRIED = new AtomicInteger();
  static String common;

  /** In the child JVMs, which run the rows. */
  static void startUp() {
    common = Driver.startUp(CONTEXT);
    LogHooks.setDebug(false);  // no debug line of a deep request
  }

  @AfterAll
  static void figures() {
    List<String> sizes;
    synchronized (STACKS_SEEN) {
      sizes = STACKS_SEEN.stream().sorted((a, b) -> Long.compare(b, a)).map(s -> s / KIB + " KiB").toList();
    }
    Figures.add("stack limit rows tried: " + TRIED.get() + " (Java threads of " + String.join(", ", sizes)
        + ", each size in a child JVM; every road that reads or writes nested JSON; the JVM alive after each)");
  }

  // --- The texts ---

  enum Shape {
    ARRAYS, OBJECTS, MIXED;

    /** Level i from the outside: an object in OBJECTS, and in MIXED at odd levels. */
    boolean opensObject(int i) {
      return this == OBJECTS || (this == MIXED && i % 2 == 1);
    }

    String hookName() {
      return name().toLowerCase(Locale.ROOT);
    }
  }

  /**
   * {@code depth} containers, the innermost empty, each object holding the
   * next level under "a"; lenient text has a comment with brackets before
   * every inner level and a comma after it.
   */
  static String nested(Shape shape, int depth, boolean lenient) {
    StringBuilder text = new StringBuilder();
    for (int i = 0; i < depth; i++) {
      boolean object = shape.opensObject(i);
      text.append(object ? '{' : '[');
      if (i + 1 == depth) continue;  // the innermost stays empty: jsoncpp takes no comment alone in it
      if (lenient) text.append(i % 2 == 0 ? "/* [{ */" : "// ]}\n");
      if (object) text.append("\"a\":");
    }
    for (int i = depth - 1; i >= 0; i--) {
      if (lenient && i + 1 < depth) text.append(',');
      text.append(shape.opensObject(i) ? '}' : ']');
    }
    return text.toString();
  }

  /** A request {"a":...} nested {@code depth} levels, itself the first. */
  static String request(Shape shape, int depth, boolean lenient) {
    return "{\"a\":" + nested(shape, depth - 1, lenient) + (lenient ? ",}" : "}");
  }

  /** The compact JSON sealed for it: the request with "common" after "a". */
  static String withCommon(Shape shape, int depth) {
    return "{\"a\":" + nested(shape, depth - 1, false) + ",\"common\":" + common + "}";
  }

  /** getComm's text while the map holds a member nested so that the whole nests {@code depth} levels. */
  static String commWithDeepMember(Shape shape, int depth) {
    return "{\"common\":" + common.substring(0, common.length() - 1) + ",\"" + DEEP_MEMBER + "\":"
        + nested(shape, depth - 2, false) + "}}";
  }

  // --- The roads ---

  /** What a road gave: its result (null when refused) and the error lines or exception messages of the refusal. */
  record Outcome(String value, List<String> refusals) {}

  interface Call {
    Outcome run(Shape shape, int depth, boolean lenient) throws Exception;
  }

  interface Expected {
    String of(Shape shape, int depth);
  }

  /**
   * A road: whether it reads text (and so has lenient rows and the reader's
   * limit), whether it never refuses (work that needs no stack per level), the prefix of its
   * refusal lines, how it is set up on the test's own thread, run on the
   * thread under test, and what it gives.
   */
  record Road(String name, boolean readsText, boolean neverRefuses,
      String refusalPrefix, Setup setup, Call call, Expected expected) {}

  interface Setup {
    void before(Shape shape, int depth);
  }

  static final Setup NOTHING = (shape, depth) -> {};
  static final Setup DEEP_MAP = (shape, depth) -> NestingHooks.nestInMap(DEEP_MEMBER, shape.hookName(), depth - 2);

  /** A native's outcome: its result, and the error lines it logged. */
  static Outcome logged(String result) {
    List<String> errors = Host.logged("e");
    return new Outcome(result == null || result.isEmpty() ? null : result, errors);
  }

  /** A hook's outcome: its result, or the message of the exception it threw. */
  static Outcome hooked(Callable<String> hook) throws Exception {
    try {
      return new Outcome(hook.call(), List.of());
    } catch (IllegalStateException refused) {
      return new Outcome(null, List.of(refused.getMessage()));
    }
  }

  static String opened(String sealed) {
    return sealed.isEmpty() ? "" : PayloadOracle.open(sealed, KEY);
  }

  static String openedEnvelope(String envelope) {
    Matcher matcher = ENVELOPE.matcher(envelope);
    assertTrue(matcher.matches(), () -> "not an envelope: " + MiniJson.abbreviate(envelope));
    return PayloadOracle.open(matcher.group(1), KEY);
  }

  static final String PLAIN = "{\"code\":0}";

  static List<Road> roads() {
    return List.of(
        new Road("invokeJob", true, false, "invokeJob failed: ", NOTHING,
            (shape, depth, lenient) -> logged(opened(SdkDrive.invokeJob(CONTEXT, KEY, request(shape, depth, lenient)))),
            StackLimitsTest::withCommon),
        new Road("RequestKit::HandleRequest", true, false, "RuntimeError: ", NOTHING,
            (shape, depth, lenient) -> hooked(() -> RequestHooks.handleRequest(request(shape, depth, lenient))),
            StackLimitsTest::withCommon),
        new Road("RequestKit::EncryptRequest2", true, false, "RuntimeError: ", NOTHING,
            (shape, depth, lenient) -> hooked(
                () -> openedEnvelope(RequestHooks.encryptRequest2(CONTEXT, KEY, request(shape, depth, lenient)))),
            StackLimitsTest::withCommon),
        new Road("RequestKit::DecryptResponse2 of a deep envelope", true, false, "RuntimeError: ", NOTHING,
            (shape, depth, lenient) -> hooked(() -> RequestHooks.decryptResponse2(CONTEXT, KEY,
                "{\"p\":\"" + PayloadOracle.seal(PLAIN, KEY) + "\",\"x\":" + nested(shape, depth - 1, lenient) + "}")),
            (shape, depth) -> PLAIN),
        new Road("ToolKit::ToJsonObject and ToJsonString", true, false, "RuntimeError: ", NOTHING,
            (shape, depth, lenient) -> hooked(() -> NestingHooks.readAndWrite(request(shape, depth, lenient))),
            (shape, depth) -> request(shape, depth, false)),
        new Road("ToolKit::ToJsonString of a value built in code", false, false, "RuntimeError: ", NOTHING,
            (shape, depth, lenient) -> hooked(() -> NestingHooks.writeNested(shape.hookName(), depth)),
            (shape, depth) -> nested(shape, depth, false)),
        new Road("getComm over a deep map", false, false, "getComm failed: ", DEEP_MAP,
            (shape, depth, lenient) -> logged(SdkDrive.getComm(CONTEXT)),
            StackLimitsTest::commWithDeepMember),
        new Road("invokeJob over a deep map", false, false, "invokeJob failed: ", DEEP_MAP,
            (shape, depth, lenient) -> logged(opened(SdkDrive.invokeJob(CONTEXT, KEY, "{}"))),
            StackLimitsTest::commWithDeepMember),
        new Road("setParam replacing a deep member", false, true, "", DEEP_MAP,
            (shape, depth, lenient) -> {
              SdkDrive.setParam(DEEP_MEMBER, "flat");
              return logged(SdkDrive.getParam(DEEP_MEMBER));
            },
            (shape, depth) -> "flat"),
        new Road("initSdkDrive replacing a deep collected member", false, true, "",
            (shape, depth) -> NestingHooks.nestInMap("game_name", shape.hookName(), depth),
            (shape, depth, lenient) -> {
              SdkDrive.initSdkDrive(CONTEXT);
              LogHooks.setDebug(false);
              return logged(SdkDrive.getParam("game_name"));
            },
            (shape, depth) -> "Demo Game"));
  }

  // --- The rows ---

  enum Expect {
    /** Exactly the road's result. */
    GIVEN,
    /** That, or refused with one line saying the text or value nests too deeply for this thread. */
    GIVEN_OR_TOO_DEEP,
    /** Refused with one line: the reader's limit, or too deep for this thread. */
    REFUSED,
    /** Refused with the reader's own limit, as today. */
    READER_LIMIT
  }

  /** Which factory runs a row. */
  enum Group {
    /** Rows whose result holds on any stack whatever recursion the road's jsoncpp fallback has. */
    OTHER,
    /**
     * Standard JSON within the limit, given exactly on a 256 KiB thread: every
     * road reads and writes it without recursion (the request road, the
     * strict reader, the compact writer).
     */
    ROAD
  }

  record Row(Road road, long stack, Shape shape, int depth, boolean lenient, Expect expect) {
    String name() {
      return road.name() + ", " + (stack >= 1024 * KIB ? stack / 1024 / KIB + " MiB" : stack / KIB + " KiB") + ", "
          + shape.hookName() + " " + depth + (lenient ? ", lenient" : "") + ": " + expect;
    }

    /** Standard JSON given exactly on a small thread, which no road may refuse there. */
    Group group() {
      if (expect != Expect.GIVEN || stack >= 1024 * KIB || road.neverRefuses()) return Group.OTHER;
      return Group.ROAD;
    }
  }

  /**
   * The defined result. Text past the reader's limit is refused (on a big
   * stack with the reader's own line); on 256 KiB and more, standard JSON
   * within the limit is given exactly; everything else is given, or refused
   * as too deep for the thread where its stack cannot hold it.
   */
  static Expect expect(Road road, long stack, int depth, boolean lenient) {
    boolean big = stack >= 8 * 1024 * KIB;
    if (road.neverRefuses()) return Expect.GIVEN;
    if (road.readsText() && depth > 1000) return big ? Expect.READER_LIMIT : Expect.REFUSED;
    if (big && depth <= 1001) return Expect.GIVEN;
    if (stack >= 256 * KIB && depth <= 1000 && !lenient) return Expect.GIVEN;
    return Expect.GIVEN_OR_TOO_DEEP;
  }

  static List<Row> rows(long... stacks) {
    List<Row> rows = new ArrayList<>();
    for (long stack : stacks) {
      for (Road road : roads()) {
        for (Shape shape : Shape.values()) {
          for (int depth : DEPTHS) {
            for (boolean lenient : road.readsText() ? new boolean[] {false, true} : new boolean[] {false}) {
              rows.add(new Row(road, stack, shape, depth, lenient, expect(road, stack, depth, lenient)));
            }
          }
        }
      }
    }
    return rows;
  }

  // --- Running the rows, each size of thread in a JVM of its own ---

  /**
   * A child JVM whose threads get exactly the stacks they ask for: glibc
   * hands a new thread a finished thread's stack up to four times bigger,
   * so its stack cache is turned off and HotSpot's compiler threads (1 MiB
   * each) never finish. Fewer shadow pages let HotSpot make Java threads
   * smaller than 136 KiB, down to 96 KiB.
   */
  static ChildJvm childFor(long stack) {
    ChildJvm child = ChildJvm.create().withEnv("GLIBC_TUNABLES", "glibc.pthread.stack_cache_size=0")
        .withJvmOption("-XX:-UseDynamicNumberOfCompilerThreads");
    return stack < 136 * KIB ? child.withJvmOption("-XX:StackShadowPages=10") : child;
  }

  static final List<Long> STACKS_SEEN = new ArrayList<>();

  /**
   * Child: the rows of the stack size in vandrel.rows.stack and the group in
   * vandrel.rows.group, one line each: "row", its name and "ok" or what
   * failed; then the stack sizes the row threads really had.
   */
  static void rowsOnThreads() {
    long stack = Long.getLong("vandrel.rows.stack");
    Group group = Group.valueOf(System.getProperty("vandrel.rows.group"));
    startUp();
    for (Row row : rows(stack)) {
      if (row.group() != group) continue;
      String outcome;
      try {
        run(row);
        outcome = "ok";
      } catch (Throwable failure) {
        outcome = MiniJson.abbreviate(String.valueOf(failure).replace('\n', ' ').replace('\t', ' '));
      }
      System.out.println("row\t" + row.name() + "\t" + outcome);
    }
    Scenario.report("stacks", STACKS_SEEN.stream().distinct().sorted().map(String::valueOf).toList());
  }

  /** Runs the rows of one stack size in a child JVM: a test that it ran them all and lived, then one per row. */
  static Stream<DynamicTest> rowsInAChild(long stack, Group group) {
    ChildJvm.Result child = childFor(stack)
        .withJvmOption("-Dvandrel.rows.stack=" + stack)
        .withJvmOption("-Dvandrel.rows.group=" + group)
        .run(StackLimitsTest.class, "rowsOnThreads");
    List<String[]> lines = child.stdoutLines().stream().filter(l -> l.startsWith("row\t"))
        .map(l -> l.split("\t", 3)).toList();
    List<DynamicTest> tests = new ArrayList<>();
    tests.add(dynamicTest("the child JVM ran every row on threads of one size and lived", () -> {
      assertEquals(0, child.exitCode(), child.stdout() + child.stderr());
      assertEquals(List.of(), child.jniProblems());
      assertEquals(rows(stack).stream().filter(r -> r.group() == group).count(), lines.size());
      String seen = child.fact("stacks");
      assertTrue(seen.matches("\\[\\d+\\]"), "row threads of more than one size: " + seen);
      long actual = Long.parseLong(seen.substring(1, seen.length() - 1));
      assertTrue(actual >= stack && actual < 2 * Math.max(stack, 136 * KIB), "asked " + stack + ", got " + actual);
      synchronized (STACKS_SEEN) {
        STACKS_SEEN.add(actual);
      }
      TRIED.addAndGet(lines.size());
    }));
    for (String[] line : lines) {
      tests.add(dynamicTest(line[1], () -> assertEquals("ok", line[2])));
    }
    return tests.stream();
  }

  @TestFactory
  Stream<DynamicTest> javaThreadsOf8MiB() {
    return rowsInAChild(8 * 1024 * KIB, Group.OTHER);
  }

  @TestFactory
  Stream<DynamicTest> javaThreadsOf256KiB() {
    return rowsInAChild(256 * KIB, Group.OTHER);
  }

  /** Exactly 128 KiB, as ART makes it: HotSpot's least is 136 KiB unless it keeps fewer shadow pages. */
  @TestFactory
  Stream<DynamicTest> javaThreadsOf128KiB() {
    return rowsInAChild(128 * KIB, Group.OTHER);
  }

  @TestFactory
  Stream<DynamicTest> javaThreadsOf96KiBWithFewerShadowPages() {
    return rowsInAChild(96 * KIB, Group.OTHER);
  }

  /** Every road that reads or writes standard JSON: invokeJob, RequestKit, getComm, ToolKit. */
  @TestFactory
  Stream<DynamicTest> standardJsonWithinTheLimitIsGivenOn256KiB() {
    return rowsInAChild(256 * KIB, Group.ROAD);
  }

  /** Runs one row on a thread of its stack size, then checks that thread and the JVM still seal. */
  static void run(Row row) throws Exception {
    Host.reset();
    row.road().setup().before(row.shape(), row.depth());
    try {
      Outcome got = onThread(row.stack(), () -> {
        Outcome outcome = row.road().call().run(row.shape(), row.depth(), row.lenient());
        NestingHooks.dropFromMap(DEEP_MEMBER);  // dismantled: no stack per level on this thread either
        Host.reset();
        assertAlive();
        return outcome;
      });
      check(row, got);
    } finally {
      NestingHooks.dropFromMap(DEEP_MEMBER);
      Host.reset();
    }
    assertAlive();
  }

  static void check(Row row, Outcome got) {
    String expected = row.road().expected().of(row.shape(), row.depth());
    switch (row.expect()) {
      case GIVEN -> {
        assertEquals(List.of(), got.refusals(), "refused");
        assertEquals(expected, got.value());
      }
      case GIVEN_OR_TOO_DEEP -> {
        if (got.refusals().isEmpty()) {
          assertEquals(expected, got.value());
        } else {
          assertRefused(row, got);
          assertTrue(got.refusals().get(0).contains(TOO_DEEP), got.refusals().get(0));
        }
      }
      case REFUSED -> {
        assertRefused(row, got);
        String refusal = got.refusals().get(0);
        assertTrue(refusal.contains(TOO_DEEP) || refusal.endsWith(READER_LIMIT), refusal);
      }
      case READER_LIMIT -> {
        assertRefused(row, got);
        assertEquals(row.road().refusalPrefix() + READER_LIMIT, got.refusals().get(0));
      }
    }
  }

  static void assertRefused(Row row, Outcome got) {
    assertEquals(null, got.value(), "given though refused");
    assertEquals(1, got.refusals().size(), () -> "refusal lines: " + got.refusals());
    assertTrue(got.refusals().get(0).startsWith(row.road().refusalPrefix()), got.refusals().get(0));
  }

  /** A flat request seals and opens, on the calling thread. */
  static void assertAlive() {
    String sealed = SdkDrive.invokeJob(CONTEXT, KEY, "{\"alive\":true}");
    assertEquals("{\"alive\":true,\"common\":" + Driver.commonMap(CONTEXT) + "}", PayloadOracle.open(sealed, KEY));
  }

  /**
   * Runs the call on a new Java thread of the given stack size, and gives its
   * result or throws what it threw. The stack the thread really had is kept
   * in STACKS_SEEN.
   */
  static <T> T onThread(long stackSize, Callable<T> call) throws Exception {
    return onThread(stackSize, call, null);
  }

  /** The same; the thread lives on after the call until {@code hold} opens (so no later thread gets its stack). */
  static <T> T onThread(long stackSize, Callable<T> call, CountDownLatch hold) throws Exception {
    AtomicReference<T> result = new AtomicReference<>();
    AtomicReference<Throwable> failure = new AtomicReference<>();
    CountDownLatch done = new CountDownLatch(1);
    Thread thread = new Thread(null, () -> {
      try {
        synchronized (STACKS_SEEN) {
          STACKS_SEEN.add(NestingHooks.stackSize());
        }
        result.set(call.call());
      } catch (Throwable thrown) {
        failure.set(thrown);
      }
      done.countDown();
      while (hold != null) {
        try {
          hold.await();
          break;
        } catch (InterruptedException e) {
          // Held until released.
        }
      }
    }, "stack-" + stackSize / KIB + "k", stackSize);
    thread.setDaemon(true);
    thread.start();
    done.await();
    if (hold == null) thread.join();
    Throwable thrown = failure.get();
    if (thrown instanceof Exception exception) throw exception;
    if (thrown instanceof Error error) throw error;
    return result.get();
  }

  // --- The smallest thread that seals, in a child JVM ---

  /**
   * Whether a request nested 1000 levels seals exactly on a thread of this
   * size; anything but that or a refusal as too deep fails.
   */
  static boolean seals1000(Shape shape, long stack, CountDownLatch hold) throws Exception {
    Host.reset();
    Outcome got = onThread(stack,
        () -> logged(opened(SdkDrive.invokeJob(CONTEXT, KEY, request(shape, 1000, false)))), hold);
    synchronized (STACKS_SEEN) {
      assertEquals(stack, (long) STACKS_SEEN.get(STACKS_SEEN.size() - 1), "the probe's thread had another stack");
    }
    check(new Row(roads().get(0), stack, shape, 1000, false, Expect.GIVEN_OR_TOO_DEEP), got);
    return got.value() != null;
  }

  /**
   * Child: for each shape, the smallest Java thread (to 4 KiB) on which a
   * request nested 1000 levels seals: halving from 8 MiB while it seals, then
   * bisecting. Every probe that does not seal must be refused cleanly. The
   * probe threads live until the search is over, so each has a stack of its
   * own, of the size it asked for.
   */
  static void smallestSealingStack() throws Exception {
    startUp();
    final long floor = 96 * KIB;
    CountDownLatch hold = new CountDownLatch(1);
    for (Shape shape : Shape.values()) {
      long sealed = 8 * 1024 * KIB;
      assertTrue(seals1000(shape, sealed, hold), "8 MiB must seal");
      long refused = 0;
      while (refused == 0 && sealed > floor) {
        long half = Math.max(floor, sealed / 2);
        if (seals1000(shape, half, hold)) {
          sealed = half;
        } else {
          refused = half;
        }
      }
      while (refused != 0 && sealed - refused > 4 * KIB) {
        long middle = (sealed + refused) / 2 / (4 * KIB) * (4 * KIB);
        if (seals1000(shape, middle, hold)) {
          sealed = middle;
        } else {
          refused = middle;
        }
      }
      Scenario.report("smallest." + shape.hookName(), (refused == 0 ? "<=" : "") + sealed / KIB);
    }
    hold.countDown();
  }

  @Test
  void smallestStackThatSealsDepth1000() {
    ChildJvm.Result child = childFor(96 * KIB).run(StackLimitsTest.class, "smallestSealingStack");
    assertEquals(0, child.exitCode(), child.stdout() + child.stderr());
    assertEquals(List.of(), child.jniProblems());
    List<String> shapes = new ArrayList<>();
    for (Shape shape : Shape.values()) {
      shapes.add(shape.hookName() + " " + child.fact("smallest." + shape.hookName()) + " KiB");
    }
    // "<=96" is the floor: the smallest Java thread HotSpot makes with 10
    // shadow pages (yellow, red and reserved zones and its own frames) sealed.
    Figures.add("smallest Java thread stack that sealed a request nested 1000 levels: " + String.join(", ", shapes)
        + " (HotSpot, bisected to 4 KiB in a child JVM; <=96 KiB: the smallest Java thread it makes sealed)");
  }
}
