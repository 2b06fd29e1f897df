package cn.qbex.vandrel.bench;

import android.content.Context;
import cn.qbex.vandrel.core.impl.SdkDrive;
import cn.qbex.vandrel.testhost.Host;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Arrays;
import java.util.Locale;
import org.json.JSONObject;

/**
 * invokeJob and parseJob through JNI against the pure-Java path
 * ({@link JavaPath}) on the same requests, in the same JVM, debug off.
 *
 * <pre>
 *   java -Djava.library.path=BUILD -cp CLASSES:com.android.json.jar \
 *        cn.qbex.vandrel.bench.JobBench [--quick] [--summary_out=FILE]
 * </pre>
 *
 * Each operation is warmed up, then timed in alternating samples of the
 * native and the Java path (a batch of calls each); the figure is the median
 * time per call. Prints both times, their ratio and the cost per request
 * byte at each size, then the goals.
 */
public final class JobBench {
  private static final String KEY = "0123456789abcdefXYZ";  // bytes 0 to 15 are the key
  private static final int[] SIZES = {256, 4096, 65536};

  private static long sink;

  @FunctionalInterface
  private interface Op {
    String run() throws Exception;
  }

  private record Settings(long warmupMillis, int samples, long sampleNanos) {}

  private record Row(String operation, int bytes, double nativeNanos, double javaNanos) {
    double ratio() {
      return nativeNanos / javaNanos;
    }
  }

  private JobBench() {}

  public static void main(String[] args) throws Exception {
    Settings settings = new Settings(2000, 15, 50_000_000L);
    Path summary = null;
    for (String arg : args) {
      if (arg.equals("--quick")) {
        settings = new Settings(500, 7, 20_000_000L);
      } else if (arg.startsWith("--summary_out=")) {
        summary = Path.of(arg.substring("--summary_out=".length()));
      } else {
        System.err.println("usage: JobBench [--quick] [--summary_out=FILE]");
        System.exit(2);
      }
    }

    System.loadLibrary("vandrel");
    Host.answer("OwnDebugUtils.isOwnDebug", Boolean.FALSE);
    Context context = new Context();
    SdkDrive.initSdkDrive(context);
    JSONObject common = new JSONObject(SdkDrive.getComm(context)).getJSONObject("common");
    if (common.length() != 16) {
      throw new IllegalStateException("the common map has " + common.length() + " members, not 16");
    }
    int debugLinesBefore = Host.logged("d").size();

    StringBuilder out = new StringBuilder();
    out.append(String.format(Locale.ROOT,
        "JobBench: %s %s (%s), %d ms warm-up, %d samples of %d ms, median per call%n%n",
        System.getProperty("java.vm.name"), System.getProperty("java.runtime.version"),
        System.getProperty("os.arch"), settings.warmupMillis(), settings.samples(),
        settings.sampleNanos() / 1_000_000));
    out.append("| operation | request bytes | native us | Java us | native/Java time"
        + " | native ns/byte | Java ns/byte |\n|---|---:|---:|---:|---:|---:|---:|\n");

    Row[] invoke = new Row[SIZES.length];
    Row[] parse = new Row[SIZES.length];
    for (int i = 0; i < SIZES.length; ++i) {
      String request = Requests.text(SIZES[i]);
      int bytes = request.getBytes(StandardCharsets.UTF_8).length;
      String sealed = SdkDrive.invokeJob(context, KEY, request);
      check(context, request, sealed, common);

      double[] invokeTimes = compare(settings,
          () -> SdkDrive.invokeJob(context, KEY, request),
          () -> JavaPath.invoke(KEY, request, common));
      invoke[i] = new Row("invokeJob", bytes, invokeTimes[0], invokeTimes[1]);
      double[] parseTimes = compare(settings,
          () -> SdkDrive.parseJob(context, KEY, sealed),
          () -> JavaPath.parse(KEY, sealed));
      parse[i] = new Row("parseJob", bytes, parseTimes[0], parseTimes[1]);
    }
    for (Row row : invoke) out.append(line(row));
    for (Row row : parse) out.append(line(row));

    int debugLines = Host.logged("d").size() - debugLinesBefore;
    double growth = invoke[2].nativeNanos() / invoke[1].nativeNanos();
    double javaGrowth = invoke[2].javaNanos() / invoke[1].javaNanos();
    out.append(String.format(Locale.ROOT,
        "%ninvokeJob 64 KiB / 4 KiB time: native %.1fx, Java %.1fx (request bytes %.1fx)%n",
        growth, javaGrowth, invoke[2].bytes() / (double) invoke[1].bytes()));
    out.append(String.format(Locale.ROOT, "debug lines logged while timing: %d%n", debugLines));
    out.append("\nGoals:\n");
    out.append(goal(invoke[1].ratio() < 1.0, "invokeJob faster than Java at 4 KiB",
        invoke[1].ratio(), "< 1.00x"));
    out.append(goal(invoke[2].ratio() < 1.0, "invokeJob faster than Java at 64 KiB",
        invoke[2].ratio(), "< 1.00x"));
    out.append(goal(invoke[0].ratio() <= 1.5, "invokeJob within 1.5x of Java at 256 B",
        invoke[0].ratio(), "<= 1.50x"));
    out.append(goal(growth <= 20.0, "invokeJob 64 KiB at most 20x the 4 KiB time",
        growth, "<= 20.0x"));

    System.out.print(out);
    if (summary != null) Files.writeString(summary, out.toString());
  }

  /**
   * The native and the Java path agree on the same input: each opens what
   * the other sealed, and both seal the same members.
   */
  private static void check(Context context, String request, String sealed, JSONObject common)
      throws Exception {
    if (sealed.isEmpty()) throw new IllegalStateException("invokeJob returned an empty text");
    String nativePlain = SdkDrive.parseJob(context, KEY, sealed);
    if (!nativePlain.equals(JavaPath.parse(KEY, sealed))) {
      throw new IllegalStateException("javax.crypto opens the native sealed text differently");
    }
    String javaSealed = JavaPath.invoke(KEY, request, common);
    String javaPlain = JavaPath.parse(KEY, javaSealed);
    if (!SdkDrive.parseJob(context, KEY, javaSealed).equals(javaPlain)) {
      throw new IllegalStateException("parseJob opens the Java sealed text differently");
    }
    JSONObject fromNative = new JSONObject(nativePlain);
    JSONObject fromJava = new JSONObject(javaPlain);
    if (fromNative.length() != fromJava.length()
        || fromNative.getJSONArray("items").length() != fromJava.getJSONArray("items").length()
        || fromNative.getJSONObject("common").length() != common.length()) {
      throw new IllegalStateException("the two paths seal different requests");
    }
  }

  /** Median time per call of each of a (native) and b (Java), in ns. */
  private static double[] compare(Settings settings, Op a, Op b) throws Exception {
    warm(a, settings.warmupMillis());
    warm(b, settings.warmupMillis());
    int batchA = batch(a, settings.sampleNanos());
    int batchB = batch(b, settings.sampleNanos());
    double[] timesA = new double[settings.samples()];
    double[] timesB = new double[settings.samples()];
    for (int s = 0; s < settings.samples(); ++s) {
      timesA[s] = perCall(a, batchA);
      timesB[s] = perCall(b, batchB);
    }
    return new double[] {median(timesA), median(timesB)};
  }

  private static void warm(Op op, long millis) throws Exception {
    long end = System.nanoTime() + millis * 1_000_000L;
    while (System.nanoTime() < end) perCall(op, 16);
  }

  /** Calls per sample so that a sample lasts about {@code nanos}. */
  private static int batch(Op op, long nanos) throws Exception {
    double estimate = perCall(op, 32);
    return (int) Math.max(1, Math.min(1_000_000, nanos / estimate));
  }

  private static double perCall(Op op, int calls) throws Exception {
    long start = System.nanoTime();
    for (int i = 0; i < calls; ++i) sink += op.run().length();
    return (System.nanoTime() - start) / (double) calls;
  }

  private static double median(double[] values) {
    double[] sorted = values.clone();
    Arrays.sort(sorted);
    int n = sorted.length;
    return n % 2 == 1 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
  }

  private static String line(Row row) {
    return String.format(Locale.ROOT, "| %s | %d | %.1f | %.1f | %.2fx | %.1f | %.1f |%n",
        row.operation(), row.bytes(), row.nativeNanos() / 1e3, row.javaNanos() / 1e3,
        row.ratio(), row.nativeNanos() / row.bytes(), row.javaNanos() / row.bytes());
  }

  private static String goal(boolean met, String what, double figure, String wanted) {
    return String.format(Locale.ROOT, "  %s %s: %.2fx (goal %s)%n",
        met ? "met   " : "MISSED", what, figure, wanted);
  }

  static long sink() {
    return sink;
  }
}
