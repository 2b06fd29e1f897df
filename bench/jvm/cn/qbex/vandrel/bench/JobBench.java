package cn.qbex.vandrel.bench;

import android.content.Context;
import cn.qbex.vandrel.core.impl.SdkDrive;
import cn.qbex.vandrel.testhost.Host;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.Locale;
import org.json.JSONObject;

/**
 * invokeJob and parseJob through JNI against the pure-Java path
 * ({@link JavaPath}) on the same requests, in the same JVM, debug off; and
 * the two ways a native can make its result string ({@link ResultStrings});
 * and vandrel_seal, the C interface, called by native code ({@link CapiSeal})
 * beside invokeJob on the same request and common map.
 *
 * <pre>
 *   java -Djava.library.path=BUILD:BUILD/bench -cp CLASSES:com.android.json.jar \
 *        cn.qbex.vandrel.bench.JobBench [--quick] [--summary_out=FILE]
 * </pre>
 *
 * The sizes run in ascending order and then in descending order, so that
 * neither the JIT's state nor the heap's favours one end. Each operation is
 * warmed up at each size, then timed in alternating samples of the native
 * and the Java path (a batch of calls each); the figure is the median time
 * per call. Prints both times, their ratio and the cost per request byte at
 * each size in each order, the result strings' cost per character, then the
 * goals, each of which must hold in both orders.
 */
public final class JobBench {
  private static final String KEY = "0123456789abcdefXYZ";  // bytes 0 to 15 are the key
  private static final int[] SIZES = {256, 4096, 65536, 1 << 20};
  /** The order-like requests, at the sizes of the goals. */
  private static final int[] ORDER_SIZES = {256, 4096, 65536};
  /** Sealed texts of 4 KiB to 2 MiB characters: what the results of those requests come to. */
  private static final int[] STRING_LENGTHS = {4096, 65536, 1 << 20, 2 << 20};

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

  /** One pass over the sizes in one order: invokeJob and parseJob at each, by size. */
  private record Pass(String order, Row[] invoke, Row[] parse) {}

  /** Both passes over one kind of request, and its requests' bytes by size. */
  private record KindPasses(Requests.Kind kind, int[] bytes, List<Pass> passes) {}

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
    ResultStrings.load();
    CapiSeal.load();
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
        "JobBench: %s %s (%s), %d ms warm-up, %d samples of %d ms, median per call%n",
        System.getProperty("java.vm.name"), System.getProperty("java.runtime.version"),
        System.getProperty("os.arch"), settings.warmupMillis(), settings.samples(),
        settings.sampleNanos() / 1_000_000));

    List<KindPasses> kinds = new ArrayList<>();
    for (Requests.Kind kind : Requests.Kind.values()) {
      int[] sizes = kind == Requests.Kind.ASCII ? SIZES : ORDER_SIZES;
      String[] requests = new String[sizes.length];
      String[] sealed = new String[sizes.length];
      int[] bytes = new int[sizes.length];
      for (int i = 0; i < sizes.length; ++i) {
        requests[i] = Requests.text(kind, sizes[i]);
        bytes[i] = requests[i].getBytes(StandardCharsets.UTF_8).length;
        sealed[i] = SdkDrive.invokeJob(context, KEY, requests[i]);
        check(context, requests[i], sealed[i], common);
      }

      List<Pass> passes = new ArrayList<>();
      for (boolean ascending : new boolean[] {true, false}) {
        Row[] invoke = new Row[sizes.length];
        Row[] parse = new Row[sizes.length];
        for (int step = 0; step < sizes.length; ++step) {
          int i = ascending ? step : sizes.length - 1 - step;
          String request = requests[i];
          String text = sealed[i];
          double[] invokeTimes = compare(settings,
              () -> SdkDrive.invokeJob(context, KEY, request),
              () -> JavaPath.invoke(KEY, request, common));
          invoke[i] = new Row("invokeJob", bytes[i], invokeTimes[0], invokeTimes[1]);
          double[] parseTimes = compare(settings,
              () -> SdkDrive.parseJob(context, KEY, text),
              () -> JavaPath.parse(KEY, text));
          parse[i] = new Row("parseJob", bytes[i], parseTimes[0], parseTimes[1]);
        }
        passes.add(new Pass(ascending ? "sizes ascending" : "sizes descending", invoke, parse));
      }
      kinds.add(new KindPasses(kind, bytes, passes));
      for (Pass pass : passes) {
        out.append("\n").append(kind.label).append(" requests, ").append(pass.order()).append(":\n\n");
        out.append("| operation | request bytes | native us | Java us | native/Java time"
            + " | native ns/byte | Java ns/byte |\n|---|---:|---:|---:|---:|---:|---:|\n");
        for (Row row : pass.invoke()) out.append(line(row));
        for (Row row : pass.parse()) out.append(line(row));
        if (sizes.length == 4) {
          out.append(String.format(Locale.ROOT,
              "%ninvokeJob time: 64 KiB / 4 KiB %.1fx (Java %.1fx), 1 MiB / 64 KiB %.1fx (Java %.1fx);"
                  + " request bytes %.1fx and %.1fx%n",
              growth(pass.invoke(), 2, 1), javaGrowth(pass.invoke(), 2, 1), growth(pass.invoke(), 3, 2),
              javaGrowth(pass.invoke(), 3, 2), bytes[2] / (double) bytes[1], bytes[3] / (double) bytes[2]));
        }
      }
    }

    out.append("\nResult strings (ASCII hex) made by a native: NewStringUTF and NewString without a Java call,"
        + " a byte array and the String(byte[], int, int, int) constructor with one:\n\n"
        + "| characters | NewStringUTF us | NewString (UTF-16) us | byte[] + constructor us | NewStringUTF ns/char"
        + " | NewString/NewStringUTF time | constructor/NewStringUTF time |\n|---:|---:|---:|---:|---:|---:|---:|\n");
    for (int length : STRING_LENGTHS) {
      ResultStrings.prepare(length);
      double[] times = compare(settings, ResultStrings::fromModifiedUtf8, ResultStrings::fromUtf16);
      double[] constructor = compare(settings, ResultStrings::fromModifiedUtf8, ResultStrings::fromBytesByConstructor);
      out.append(String.format(Locale.ROOT, "| %d | %.1f | %.1f | %.1f | %.2f | %.2fx | %.2fx |%n", length,
          times[0] / 1e3, times[1] / 1e3, constructor[1] / 1e3, times[0] / length, times[1] / times[0],
          constructor[1] / constructor[0]));
    }

    out.append("\nThe C interface (vandrel_seal, called by native code: no Java text, no Java string)"
        + " beside invokeJob through JNI, same request and common map:\n\n"
        + "| request bytes | vandrel_seal us | invokeJob us | vandrel_seal/invokeJob time |\n|---:|---:|---:|---:|\n");
    double[] capiRatios = new double[SIZES.length - 1];
    for (int i = 0; i < SIZES.length - 1; ++i) {
      String request = Requests.text(Requests.Kind.ASCII, SIZES[i]);
      byte[] requestBytes = request.getBytes(StandardCharsets.UTF_8);
      CapiSeal.prepare(KEY.getBytes(StandardCharsets.UTF_8), requestBytes);
      if (CapiSeal.seal() != SdkDrive.invokeJob(context, KEY, request).length()) {
        throw new IllegalStateException("vandrel_seal gave another length than invokeJob");
      }
      double[] times = compare(settings, () -> CapiSeal.seal() > 0 ? "" : null,
          () -> SdkDrive.invokeJob(context, KEY, request));
      capiRatios[i] = times[0] / times[1];
      out.append(String.format(Locale.ROOT, "| %d | %.1f | %.1f | %.2fx |%n", requestBytes.length, times[0] / 1e3,
          times[1] / 1e3, capiRatios[i]));
    }

    int debugLines = Host.logged("d").size() - debugLinesBefore;
    out.append(String.format(Locale.ROOT, "%ndebug lines logged while timing: %d%n", debugLines));
    out.append("\nGoals (each in both orders):\n");
    for (KindPasses kind : kinds) {
      List<Pass> passes = kind.passes();
      String of = " (" + kind.kind().label + ")";
      out.append(goal(passes, p -> p.invoke()[0].ratio(), 0.5,
          "invokeJob at most 0.5x the Java path's time at " + kind.bytes()[0] + " B" + of));
      for (int i = 1; i < 3; ++i) {
        int size = i;
        out.append(goal(passes, p -> p.invoke()[size].ratio(), 0.2,
            "invokeJob at most 0.2x at " + kind.bytes()[i] + " B" + of));
      }
      for (int i = 1; i < 3; ++i) {
        int size = i;
        out.append(goal(passes, p -> p.parse()[size].ratio(), 0.3,
            "parseJob at most 0.3x at " + kind.bytes()[i] + " B" + of));
      }
      if (kind.bytes().length == 4) {
        out.append(goal(passes, p -> growth(p.invoke(), 2, 1), 17, "invokeJob 64 KiB at most 17x the 4 KiB time" + of));
        out.append(goal(passes, p -> growth(p.invoke(), 3, 2), 17, "invokeJob 1 MiB at most 17x the 64 KiB time" + of));
      }
    }

    out.append(String.format(Locale.ROOT, "  %s vandrel_seal at most 0.6x invokeJob's time at 4 KiB: %.2fx (goal <= 0.60x)%n",
        capiRatios[1] <= 0.6 ? "met   " : "MISSED", capiRatios[1]));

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

  private static double growth(Row[] rows, int larger, int smaller) {
    return rows[larger].nativeNanos() / rows[smaller].nativeNanos();
  }

  private static double javaGrowth(Row[] rows, int larger, int smaller) {
    return rows[larger].javaNanos() / rows[smaller].javaNanos();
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

  @FunctionalInterface
  private interface Figure {
    double of(Pass pass);
  }

  /** Met when the figure is at most {@code most} in every pass; shows each pass's figure. */
  private static String goal(List<Pass> passes, Figure figure, double most, String what) {
    boolean met = true;
    List<String> figures = new ArrayList<>();
    for (Pass pass : passes) {
      double value = figure.of(pass);
      met &= value <= most;
      figures.add(String.format(Locale.ROOT, "%.2fx", value));
    }
    return String.format(Locale.ROOT, "  %s %s: %s (goal <= %.2fx)%n", met ? "met   " : "MISSED", what,
        String.join(" and ", figures), most);
  }

  static long sink() {
    return sink;
  }
}
