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
import cn.qbex.vandrel.testhost.ReaderHooks;
import cn.qbex.vandrel.testhost.RequestHooks;
import cn.qbex.vandrel.testhost.Scenario;
import java.util.ArrayList;
import java.util.List;
import java.util.Locale;
import java.util.concurrent.Callable;
import java.util.concurrent.atomic.AtomicInteger;
import java.util.concurrent.atomic.AtomicReference;
import java.util.stream.Stream;
import org.junit.jupiter.api.AfterAll;
import org.junit.jupiter.api.DynamicTest;
import org.junit.jupiter.api.TestFactory;

/**
 * Standard JSON nested 999, 1000 and 1001 levels (arrays, objects, mixed)
 * read on Java threads of 256 KiB and 128 KiB through the roads that read
 * JSON for native callers (the hooks library): ToolKit::ToJsonObject,
 * RequestKit::HandleRequest and RequestKit::DecryptResponse2 (the response
 * envelope). Each gives exactly what it gives on an 8 MiB thread: the same
 * value (its compact text, and every node's type and offsets), the same
 * opened payload, and past 1000 levels jsoncpp's own refusal, never a
 * refusal as too deep for the thread. Only the reading runs on the small
 * thread: a value read is kept in native code and described afterwards on
 * an 8 MiB thread. Each size of thread runs in a child JVM whose threads get
 * exactly the stack they ask for.
 */
class DeepReadTest {
  static final String KEY = "0123456789abcdef";
  static final long KIB = 1024;
  static final long BIG = 8 * 1024 * KIB;
  static final String READER_LIMIT = "RuntimeError: Exceeded stackLimit in readValue().";
  static final String PLAIN = "{\"code\":0,\"msg\":\"ok\"}";
  static final int[] DEPTHS = {999, 1000, 1001};

  static final Context CONTEXT = Driver.context();
  static final AtomicInteger TRIED = new AtomicInteger();
  static final List<Long> STACKS_SEEN = new ArrayList<>();

  enum Shape {
    ARRAYS, OBJECTS, MIXED;

    /** Level i from the outside: an object in OBJECTS, and in MIXED at odd levels. */
    boolean opensObject(int i) {
      return this == OBJECTS || (this == MIXED && i % 2 == 1);
    }
  }

  /** {@code depth} containers, each object holding the next level under "a", the innermost empty. */
  static String nested(Shape shape, int depth) {
    StringBuilder text = new StringBuilder();
    for (int i = 0; i < depth; i++) {
      boolean object = shape.opensObject(i);
      text.append(object ? '{' : '[');
      if (i + 1 < depth && object) text.append("\"a\":");
    }
    for (int i = depth - 1; i >= 0; i--) text.append(shape.opensObject(i) ? '}' : ']');
    return text.toString();
  }

  // --- The roads ---

  /** What a road gives, read on the thread it is called on: a handle to describe later, or a text. */
  interface Read {
    Callable<String> on(Shape shape, int depth) throws Exception;
  }

  record Road(String name, Read read) {}

  /** A kept value: its description, on whatever thread this runs; then it is let go. */
  static Callable<String> described(long handle) {
    return () -> {
      try {
        return ReaderHooks.describeHeld(handle);
      } finally {
        ReaderHooks.releaseHeld(handle);
      }
    };
  }

  static List<Road> roads() {
    return List.of(
        new Road("ToolKit::ToJsonObject",
            (shape, depth) -> described(ReaderHooks.readHeld(nested(shape, depth)))),
        new Road("RequestKit::HandleRequest",
            (shape, depth) -> described(ReaderHooks.handleRequestHeld("{\"a\":" + nested(shape, depth - 1) + "}"))),
        new Road("RequestKit::DecryptResponse2", (shape, depth) -> {
          String opened = RequestHooks.decryptResponse2(CONTEXT, KEY,
              "{\"p\":\"" + PayloadOracle.seal(PLAIN, KEY) + "\",\"x\":" + nested(shape, depth - 1) + "}");
          return () -> opened;
        }));
  }

  /** The road read on a thread of {@code stack} bytes, described on a big one: the outcome, or the refusal. */
  static String outcome(Road road, Shape shape, int depth, long stack) throws Exception {
    Callable<String> describe;
    try {
      describe = onThread(stack, () -> road.read().on(shape, depth));
    } catch (IllegalStateException refused) {
      return "refused: " + refused.getMessage();
    }
    return onThread(BIG, describe);
  }

  // --- The rows, in a child JVM per size of thread ---

  /** Child: every row on threads of vandrel.rows.stack bytes, one line each; then the stack sizes seen. */
  static void rowsOnThreads() throws Exception {
    long stack = Long.getLong("vandrel.rows.stack");
    Driver.startUp(CONTEXT);
    LogHooks.setDebug(false);
    for (Road road : roads()) {
      for (Shape shape : Shape.values()) {
        for (int depth : DEPTHS) {
          String name = road.name() + ", " + stack / KIB + " KiB, " + shape.name().toLowerCase(Locale.ROOT) + " "
              + depth;
          String result;
          try {
            Host.reset();
            String big = outcome(road, shape, depth, BIG);
            String small = outcome(road, shape, depth, stack);
            if (depth <= 1000) {
              assertTrue(!big.startsWith("refused: "), () -> "refused on 8 MiB: " + big);
            } else {
              assertEquals("refused: " + READER_LIMIT, big);
            }
            assertEquals(MiniJson.abbreviate(big), MiniJson.abbreviate(small), "not as on 8 MiB");
            assertEquals(big, small);
            assertEquals(List.of(), Host.logged("e"));
            assertAlive();
            result = "ok";
          } catch (Throwable failure) {
            result = MiniJson.abbreviate(String.valueOf(failure).replace('\n', ' ').replace('\t', ' '));
          }
          System.out.println("row\t" + name + "\t" + result);
        }
      }
    }
    synchronized (STACKS_SEEN) {
      Scenario.report("stacks", STACKS_SEEN.stream().filter(s -> s < BIG / 2).distinct().sorted().toList());
    }
  }

  /** A flat request seals and opens, on the calling thread. */
  static void assertAlive() {
    String sealed = SdkDrive.invokeJob(CONTEXT, KEY, "{\"alive\":true}");
    assertEquals("{\"alive\":true,\"common\":" + Driver.commonMap(CONTEXT) + "}", PayloadOracle.open(sealed, KEY));
  }

  static Stream<DynamicTest> rowsInAChild(long stack) {
    ChildJvm.Result child = ChildJvm.create()
        .withEnv("GLIBC_TUNABLES", "glibc.pthread.stack_cache_size=0")
        .withJvmOption("-XX:-UseDynamicNumberOfCompilerThreads")
        .withJvmOption("-Dvandrel.rows.stack=" + stack)
        .run(DeepReadTest.class, "rowsOnThreads");
    List<String[]> lines = child.stdoutLines().stream().filter(l -> l.startsWith("row\t"))
        .map(l -> l.split("\t", 3)).toList();
    List<DynamicTest> tests = new ArrayList<>();
    tests.add(dynamicTest("the child JVM ran every row on threads of " + stack / KIB + " KiB and lived", () -> {
      assertEquals(0, child.exitCode(), child.stdout() + child.stderr());
      assertEquals(List.of(), child.jniProblems());
      assertEquals(roads().size() * Shape.values().length * DEPTHS.length, lines.size());
      String seen = child.fact("stacks");
      assertTrue(seen.matches("\\[\\d+\\]"), "small threads of more than one size: " + seen);
      long actual = Long.parseLong(seen.substring(1, seen.length() - 1));
      assertTrue(actual >= stack && actual < 2 * Math.max(stack, 136 * KIB), "asked " + stack + ", got " + actual);
      TRIED.addAndGet(lines.size());
    }));
    for (String[] line : lines) tests.add(dynamicTest(line[1], () -> assertEquals("ok", line[2])));
    return tests.stream();
  }

  @TestFactory
  Stream<DynamicTest> javaThreadsOf256KiB() {
    return rowsInAChild(256 * KIB);
  }

  /** 128 KiB as ART makes it; HotSpot makes its least, 136 KiB, there. */
  @TestFactory
  Stream<DynamicTest> javaThreadsOf128KiB() {
    return rowsInAChild(128 * KIB);
  }

  @AfterAll
  static void figures() {
    Figures.add("standard JSON nested 999 to 1001 levels read on small Java threads exactly as on 8 MiB: " + TRIED.get()
        + " rows (ToolKit::ToJsonObject, RequestKit::HandleRequest, RequestKit::DecryptResponse2; 256 and 128 KiB)");
  }

  /** Runs the call on a new Java thread of the given stack size; its result, or what it threw. */
  static <T> T onThread(long stackSize, Callable<T> call) throws Exception {
    AtomicReference<T> result = new AtomicReference<>();
    AtomicReference<Throwable> failure = new AtomicReference<>();
    Thread thread = new Thread(null, () -> {
      try {
        synchronized (STACKS_SEEN) {
          STACKS_SEEN.add(NestingHooks.stackSize());
        }
        result.set(call.call());
      } catch (Throwable thrown) {
        failure.set(thrown);
      }
    }, "stack-" + stackSize / KIB + "k", stackSize);
    thread.setDaemon(true);
    thread.start();
    thread.join();
    Throwable thrown = failure.get();
    if (thrown instanceof Exception exception) throw exception;
    if (thrown instanceof Error error) throw error;
    return result.get();
  }
}
