package cn.qbex.vandrel.testhost;

import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.UncheckedIOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.StandardCopyOption;
import java.util.ArrayList;
import java.util.List;
import java.util.Map;
import java.util.concurrent.TimeUnit;
import java.util.regex.Pattern;
import java.util.stream.Stream;

/**
 * Runs a scenario in a JVM of its own, for what depends on process-wide
 * state: a map never touched, the debug flag at load, a host class absent
 * from the class path. The child runs with -Xcheck:jni; its standard error
 * carries the library's Android system log lines. Every child must end
 * cleanly: {@link #run} fails unless it exited 0 without a JNI problem line.
 */
public final class ChildJvm {
  private static final String JNI_PROBLEMS_PROPERTY = "vandrel.jniProblems";
  /**
   * Lines -Xcheck:jni prints for a misuse, or a crashed JVM prints: the
   * pattern the build gives every JVM suite as vandrel.jniProblems. The
   * same texts stand in when the property is absent (a run outside ctest).
   */
  private static final Pattern JNI_PROBLEMS = Pattern.compile(System.getProperty(JNI_PROBLEMS_PROPERTY,
      "WARNING in native method|WARNING: JNI|FATAL ERROR in native method|A fatal error has been detected"));

  /** What a child printed and how it ended. */
  public record Result(int exitCode, String stdout, String stderr) {
    public List<String> stdoutLines() {
      return stdout.lines().toList();
    }

    /** The value a scenario reported with Scenario.report(name, value). */
    public String fact(String name) {
      return stdout.lines().filter(l -> l.startsWith(name + "=")).map(l -> l.substring(name.length() + 1))
          .reduce((first, second) -> second)
          .orElseThrow(() -> new AssertionError("no fact " + name + " in:\n" + stdout + stderr));
    }

    /** Lines of the Android system log stand-in ("E/vandrel_jni: ..."). */
    public List<String> systemLog() {
      return stderr.lines().filter(l -> l.matches("^[VDIWEF]/[^:]*: .*")).toList();
    }

    /** Warnings -Xcheck:jni printed, or a crash report. */
    public List<String> jniProblems() {
      return Stream.concat(stdout.lines(), stderr.lines()).filter(l -> JNI_PROBLEMS.matcher(l).find()).toList();
    }

    /** The checks every child shares: it exited 0 and printed no JNI problem. */
    private Result clean(String scenario) {
      if (exitCode != 0) {
        throw new AssertionError(scenario + " exited with " + exitCode + ":\n" + stdout + stderr);
      }
      if (!jniProblems().isEmpty()) {
        throw new AssertionError(scenario + " printed JNI problems " + jniProblems() + ":\n" + stdout + stderr);
      }
      return this;
    }
  }

  private final List<String> absent = new ArrayList<>();
  private final List<Path> extraClassDirs = new ArrayList<>();
  private final List<String> jvmOptions = new ArrayList<>();
  private final Map<String, String> environment = new java.util.HashMap<>();

  public static ChildJvm create() {
    return new ChildJvm();
  }

  /** Leaves a host class out of the child's class path ("cn/qbex/support/AppUtils"). */
  public ChildJvm without(String classPath) {
    absent.add(classPath);
    return this;
  }

  /** Puts a compiled variant of host classes ahead of the stand-ins (see tests/jvm/variants). */
  public ChildJvm withVariant(String variant) {
    extraClassDirs.add(Path.of(property("vandrel.variants"), variant));
    return this;
  }

  public ChildJvm withJvmOption(String option) {
    jvmOptions.add(option);
    return this;
  }

  public ChildJvm withEnv(String name, String value) {
    environment.put(name, value);
    return this;
  }

  /**
   * Runs {@code scenarioClass.method()} (static, no arguments) in the child
   * and gives what it printed; fails unless the child ended cleanly.
   */
  public Result run(Class<?> scenarioClass, String method) {
    try {
      Path hostClasses = hostClassPath();
      List<String> classPath = new ArrayList<>();
      for (Path dir : extraClassDirs) classPath.add(dir.toString());
      classPath.add(hostClasses.toString());
      classPath.add(property("vandrel.testClasses"));
      classPath.add(property("vandrel.junit"));

      List<String> command = new ArrayList<>();
      command.add(Path.of(System.getProperty("java.home"), "bin", "java").toString());
      command.add("-Xcheck:jni");
      command.add("-Djava.library.path=" + System.getProperty("java.library.path"));
      command.add("-Dvandrel.variants=" + property("vandrel.variants"));
      String jniProblems = System.getProperty(JNI_PROBLEMS_PROPERTY);
      if (jniProblems != null) command.add("-D" + JNI_PROBLEMS_PROPERTY + "=" + jniProblems);
      command.addAll(jvmOptions);
      command.add("-cp");
      command.add(String.join(java.io.File.pathSeparator, classPath));
      command.add(Scenario.class.getName());
      command.add(scenarioClass.getName());
      command.add(method);

      ProcessBuilder builder = new ProcessBuilder(command);
      builder.environment().putAll(environment);
      Process process = builder.start();
      process.getOutputStream().close();
      Drain out = new Drain(process.getInputStream());
      Drain err = new Drain(process.getErrorStream());
      String scenario = "child JVM " + scenarioClass.getSimpleName() + "." + method;
      if (!process.waitFor(120, TimeUnit.SECONDS)) {
        process.destroyForcibly();
        throw new AssertionError(scenario + " did not finish");
      }
      return new Result(process.exitValue(), out.text(), err.text()).clean(scenario);
    } catch (IOException e) {
      throw new UncheckedIOException(e);
    } catch (InterruptedException e) {
      Thread.currentThread().interrupt();
      throw new AssertionError(e);
    }
  }

  private Path hostClassPath() throws IOException {
    Path original = Path.of(property("vandrel.hostClasses"));
    if (absent.isEmpty()) return original;
    Path copy = Files.createTempDirectory("vandrel-host-");
    copy.toFile().deleteOnExit();
    try (Stream<Path> files = Files.walk(original)) {
      for (Path file : (Iterable<Path>) files::iterator) {
        String relative = original.relativize(file).toString().replace('\\', '/');
        if (Files.isDirectory(file)) {
          Files.createDirectories(copy.resolve(relative));
        } else if (absent.stream().noneMatch(c -> relative.equals(c + ".class") || relative.startsWith(c + "$"))) {
          Files.copy(file, copy.resolve(relative), StandardCopyOption.REPLACE_EXISTING);
        }
      }
    }
    return copy;
  }

  private static String property(String name) {
    String value = System.getProperty(name);
    if (value == null) throw new IllegalStateException("system property " + name + " is not set (run through ctest)");
    return value;
  }

  /** Reads a child's stream on a thread of its own so the child never blocks. */
  private static final class Drain {
    private final ByteArrayOutputStream bytes = new ByteArrayOutputStream();
    private final Thread thread;

    Drain(InputStream in) {
      thread = new Thread(() -> {
        try (in) {
          in.transferTo(bytes);
        } catch (IOException ignored) {
          // The child is gone; what was read stands.
        }
      });
      thread.start();
    }

    String text() throws InterruptedException {
      thread.join();
      return bytes.toString(StandardCharsets.UTF_8);
    }
  }
}
