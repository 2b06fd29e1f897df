package cn.qbex.vandrel.testhost;

import java.util.ArrayList;
import java.util.Arrays;
import java.util.Collections;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import java.util.stream.Collectors;

/**
 * The stand-in host SDK's switchboard: every stand-in support class records
 * each call here (class, method, arguments, in order) and answers with the
 * value a test scripted, or throws the exception it scripted.
 */
public final class Host {
  /** One call into a stand-in host class. */
  public record Call(String clazz, String method, List<Object> args) {
    @Override
    public String toString() {
      return clazz + "." + method + args.stream().map(Host::show).collect(Collectors.joining(", ", "(", ")"));
    }
  }

  private static final List<Call> calls = Collections.synchronizedList(new ArrayList<>());
  private static final Map<String, Object> answers = Collections.synchronizedMap(new HashMap<>());

  static {
    reset();
  }

  private Host() {}

  /** Forgets recorded calls and restores the default answers. */
  public static void reset() {
    calls.clear();
    synchronized (answers) {
      answers.clear();
      answers.put("AppUtils.getAppName", "Demo Game");
      answers.put("AppUtils.getVersionName", "2.3.1");
      answers.put("AppUtils.getVersionCodeStr", "231");
      answers.put("DeviceInfoUtils.getAndroidDeviceId", "a1b2c3d4e5f60718");
      answers.put("DeviceInfoUtils.getNetworkType", "4");
      answers.put("DeviceInfoUtils.isEmulator", Boolean.FALSE);
      answers.put("PropertiesUtils.getValue4Properties:QBEX_GCP_CODE", "gcp-100");
      answers.put("PropertiesUtils.getValue4Properties:QBEX_GAME_CODE", "game-200");
      answers.put("OwnDebugUtils.isOwnDebug", Boolean.TRUE);
      answers.put("AesUtils.encrypt", "host-encrypted");
      answers.put("AesUtils.decrypt", "host-decrypted");
      answers.put("Context.getPackageName", "cn.qbex.demo");
    }
    try {
      cn.qbex.vandrel.Version.SERVER_VERSION = "5.0.2";
      cn.qbex.vandrel.Version.VERSION_NAME = "5.0.2.13";
    } catch (LinkageError absent) {
      // A scenario that runs without the version class, or with a variant
      // whose fields differ.
    }
  }

  /**
   * Scripts the answer of a member, named "Class.method" (or
   * "PropertiesUtils.getValue4Properties:KEY" for one configuration key).
   * A RuntimeException as answer is thrown by the stand-in; null is a null
   * result.
   */
  public static void answer(String member, Object value) {
    answers.put(member, value);
  }

  /** Records a call and returns its scripted answer. */
  public static Object call(String clazz, String method, String answerKey, Object... args) {
    calls.add(new Call(clazz, method, List.of(Arrays.stream(args).map(a -> a == null ? "<null>" : a).toArray())));
    Object value = answers.get(answerKey);
    if (value instanceof RuntimeException failure) {
      throw failure;
    }
    return value;
  }

  public static Object call(String clazz, String method, Object... args) {
    return call(clazz, method, clazz + "." + method, args);
  }

  /** The calls recorded so far, in order. */
  public static List<Call> calls() {
    synchronized (calls) {
      return new ArrayList<>(calls);
    }
  }

  /** The calls of one method, e.g. "Logger.e", in order. */
  public static List<Call> callsTo(String member) {
    return calls().stream().filter(c -> (c.clazz() + "." + c.method()).equals(member)).toList();
  }

  /** The messages the host logger received at one level ("d", "i", "e" or "logHandler"). */
  public static List<String> logged(String level) {
    return callsTo("Logger." + level).stream()
        .map(c -> (String) c.args().get(c.args().size() - 1))
        .toList();
  }

  static String show(Object value) {
    if (value instanceof String text) return '"' + text + '"';
    if (value instanceof android.content.Context) return "context";
    return String.valueOf(value);
  }
}
