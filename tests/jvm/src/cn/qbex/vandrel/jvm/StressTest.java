package cn.qbex.vandrel.jvm;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import android.content.Context;
import cn.qbex.vandrel.core.impl.SdkDrive;
import cn.qbex.vandrel.testhost.Driver;
import cn.qbex.vandrel.testhost.Host;
import cn.qbex.vandrel.testhost.PayloadOracle;
import java.math.BigDecimal;
import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.List;
import java.util.Map;
import java.util.Queue;
import java.util.Set;
import java.util.concurrent.ConcurrentLinkedQueue;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.atomic.AtomicLong;
import org.junit.jupiter.api.Test;

/**
 * Load: 32 Java threads, each making at least 10,000 mixed calls of all six
 * natives, thread 0 running initSdkDrive again and again among its calls.
 * Every sealed request is opened with javax.crypto and must be an object
 * carrying one whole snapshot of the map as "common"; every opened response
 * must be exactly the text sealed; every thread sees its own last writes;
 * every invokeJob and parseJob leaves exactly one debug line.
 *
 * VANDREL_STRESS_CALLS in the environment changes the calls per thread.
 */
class StressTest {
  static final int THREADS = 32;
  static final int CALLS = callsPerThread();

  /** The sixteen members start-up collects. */
  static final List<String> PROFILE = List.of("aid", "android_id", "client_version", "game_code", "game_name",
      "game_version", "gcp_code", "mobile_brand", "mobile_mfrs", "mobile_model", "network", "os", "os_version",
      "package_name", "server_version", "simulator");

  final Context context = Driver.context();
  final Queue<String> failures = new ConcurrentLinkedQueue<>();
  final AtomicLong failureCount = new AtomicLong();
  final AtomicLong sealed = new AtomicLong();
  final AtomicLong opened = new AtomicLong();
  /** The profile's members as start-up collected them, before the load. */
  Map<String, Object> profile;

  static int callsPerThread() {
    String value = System.getenv("VANDREL_STRESS_CALLS");
    return value == null || value.isEmpty() ? 10_000 : Integer.parseInt(value);
  }

  /** Keys and values of one thread: two members, always set a then b, to the same round. */
  record Worker(int index, String key) {
    String memberA() {
      return "stress_" + index + "_a";
    }

    String memberB() {
      return "stress_" + index + "_b";
    }

    /** Rounds are read back from the value, so they hold a non-ASCII part. */
    static String value(int round, int index) {
      return round + "-值-" + index;
    }

    static int round(Object value) {
      String text = (String) value;
      return Integer.parseInt(text.substring(0, text.indexOf('-')));
    }
  }

  @Test
  void thirtyTwoThreadsOfMixedCallsSeeWholeSnapshotsAndExactTexts() throws Exception {
    Driver.load();
    Host.reset();
    SdkDrive.initSdkDrive(context);
    profile = common(SdkDrive.getComm(context));
    assertTrue(profile.keySet().containsAll(PROFILE), () -> "start-up collected the sixteen members: " + profile);
    Host.reset();

    List<Worker> workers = new ArrayList<>();
    for (int t = 0; t < THREADS; t++) {
      // Key texts of 16 bytes and more, some not ASCII; only 16 bytes count.
      String key = switch (t % 4) {
        case 0 -> String.format("key-%012d", t);
        case 1 -> "密钥" + String.format("%010d", t) + "-long-tail-ignored";
        case 2 -> String.format("%016x", 0x1234_5678_9abcL * (t + 1));
        default -> "é".repeat(8) + t;
      };
      workers.add(new Worker(t, key));
    }

    long[] calls = new long[THREADS];
    CountDownLatch start = new CountDownLatch(1);
    List<Thread> threads = new ArrayList<>();
    for (Worker worker : workers) {
      Thread thread = new Thread(() -> {
        try {
          start.await();
          calls[worker.index()] = run(worker);
        } catch (Throwable failure) {
          fail(worker, "thread died: " + failure);
        }
      }, "stress-" + worker.index());
      threads.add(thread);
      thread.start();
    }
    long began = System.nanoTime();
    start.countDown();
    for (Thread thread : threads) thread.join();
    long millis = (System.nanoTime() - began) / 1_000_000;

    assertEquals(0, failureCount.get(), () -> failureCount.get() + " failures, the first:\n"
        + String.join("\n", failures));
    long total = 0;
    for (int t = 0; t < THREADS; t++) {
      assertTrue(calls[t] >= CALLS, "thread " + t + " made " + calls[t] + " calls");
      total += calls[t];
    }
    assertEquals(sealed.get() + opened.get(), Host.logged("d").size(),
        "one debug line per sealed request and per opened response");
    assertEquals(List.of(), Host.logged("e"), "no error lines");

    System.out.printf("stress: %d calls from %d threads in %d ms (%d sealed, %d opened)%n", total, THREADS,
        millis, sealed.get(), opened.get());
    Figures.add("calls held under load: " + total + " (" + THREADS + " Java threads, all six natives)");
    Figures.add("sealed requests opened by javax.crypto under load: " + sealed.get());
  }

  /** One thread's calls, in rounds of eight; thread 0 starts up again twice per round. */
  long run(Worker w) {
    long made = 0;
    for (int round = 1; made < CALLS; round++) {
      String value = Worker.value(round, w.index());
      SdkDrive.setParam(w.memberA(), value);
      SdkDrive.setParam(w.memberB(), value);
      made += 2;

      if (w.index() == 0) {
        SdkDrive.initSdkDrive(context);
        made++;
      } else {
        check(w, value.equals(SdkDrive.getParam(w.memberA())), "getParam gives the last value");
        made++;
      }

      String request = "{\"common\":\"stale\",\"round\":" + round + ",\"thread\":" + w.index()
          + ",\"text\":\"负载 \\n " + round + "\"}";
      String hex = SdkDrive.invokeJob(context, w.key(), request);
      made++;
      sealed.incrementAndGet();
      checkSealed(w, round, hex);

      String plain = "response " + round + " of " + w.index() + "\t中文\n\uD83D\uDE00" + "x".repeat(round % 40);
      String reply = SdkDrive.parseJob(context, w.key(), PayloadOracle.seal(plain, w.key()));
      made++;
      opened.incrementAndGet();
      check(w, plain.equals(reply), "parseJob gives the sealed text exactly: " + reply);

      if (w.index() == 0) {
        SdkDrive.initSdkDrive(context);
      } else {
        check(w, value.equals(SdkDrive.getParam(w.memberB())), "getParam gives the last value");
      }
      made++;

      Map<String, Object> comm = MiniJson.object(SdkDrive.getComm(context));
      made++;
      check(w, comm.keySet().equals(Set.of("common")), "getComm holds only \"common\"");
      checkCommon(w, round, comm.get("common"));

      String second = SdkDrive.invokeJob(context, w.key(), "{}");
      made++;
      sealed.incrementAndGet();
      Map<String, Object> bare = open(w, second);
      if (bare != null) {
        check(w, bare.keySet().equals(Set.of("common")), "{} is sealed with \"common\" alone");
        checkCommon(w, round, bare.get("common"));
      }
    }
    return made;
  }

  void checkSealed(Worker w, int round, String hex) {
    Map<String, Object> request = open(w, hex);
    if (request == null) return;
    check(w, new BigDecimal(round).equals(request.get("round")), "the request's round survives");
    check(w, new BigDecimal(w.index()).equals(request.get("thread")), "the request's thread survives");
    check(w, ("负载 \n " + round).equals(request.get("text")), "the request's text survives");
    check(w, List.of("common", "round", "text", "thread").equals(List.copyOf(request.keySet())),
        "members in byte order, \"common\" replaced: " + request.keySet());
    checkCommon(w, round, request.get("common"));
  }

  /** Opens a sealed request with javax.crypto; null (and a failure) when it is not an object. */
  Map<String, Object> open(Worker w, String hex) {
    try {
      check(w, hex.matches("([0-9a-f]{32})+"), "sealed text is whole blocks of lower-case hex");
      return MiniJson.object(PayloadOracle.open(hex, w.key()));
    } catch (RuntimeException | AssertionError failure) {
      fail(w, "a sealed request does not open to an object: " + failure);
      return null;
    }
  }

  /** A whole snapshot: the profile unchanged, this thread's last values, every other thread's a one ahead of its b at most. */
  @SuppressWarnings("unchecked")
  void checkCommon(Worker w, int round, Object value) {
    if (!(value instanceof Map)) {
      fail(w, "\"common\" is not an object: " + value);
      return;
    }
    Map<String, Object> common = (Map<String, Object>) value;
    for (String member : PROFILE) {
      check(w, profile.get(member).equals(common.get(member)), "profile member " + member + " is whole");
    }
    String expected = Worker.value(round, w.index());
    check(w, expected.equals(common.get(w.memberA())), "own member a holds the last value");
    check(w, expected.equals(common.get(w.memberB())), "own member b holds the last value");
    String previous = null;
    for (String key : common.keySet()) {
      check(w, previous == null || compareBytes(previous, key) < 0, "members in byte order: " + previous + ", " + key);
      previous = key;
    }
    for (int other = 0; other < THREADS; other++) {
      Object a = common.get("stress_" + other + "_a");
      Object b = common.get("stress_" + other + "_b");
      if (a == null) {
        check(w, b == null, "thread " + other + "'s b is set before its a");
        continue;
      }
      int ahead = Worker.round(a) - (b == null ? 0 : Worker.round(b));
      check(w, ahead == 0 || ahead == 1, "thread " + other + "'s members are one round apart at most: " + a + ", " + b);
    }
  }

  static int compareBytes(String x, String y) {
    return java.util.Arrays.compareUnsigned(x.getBytes(StandardCharsets.UTF_8), y.getBytes(StandardCharsets.UTF_8));
  }

  static Map<String, Object> common(String comm) {
    @SuppressWarnings("unchecked")
    Map<String, Object> common = (Map<String, Object>) MiniJson.object(comm).get("common");
    return common;
  }

  void check(Worker w, boolean holds, String what) {
    if (!holds) fail(w, what);
  }

  void fail(Worker w, String what) {
    if (failureCount.incrementAndGet() <= 20) failures.add("thread " + w.index() + ": " + what);
  }
}
