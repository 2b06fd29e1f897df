package cn.qbex.vandrel.jvm;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assumptions.assumeTrue;

import android.content.Context;
import cn.qbex.vandrel.core.impl.SdkDrive;
import cn.qbex.vandrel.testhost.Driver;
import cn.qbex.vandrel.testhost.Host;
import cn.qbex.vandrel.testhost.LogHooks;
import cn.qbex.vandrel.testhost.PayloadOracle;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.List;
import org.junit.jupiter.api.Test;

/**
 * A request whose sealed text no Java string could hold, through JNI: its
 * compact JSON is 2^30 bytes or more, so the sealed text would be 2^31
 * characters or more (2 x the padded length). invokeJob refuses it with its
 * error line as soon as the JSON is written, before anything is encrypted,
 * and returns "". Labelled heavy (several GiB of native memory, half a
 * minute): run with ctest -L heavy; skipped where the memory is not there,
 * and under a sanitizer.
 * The boundary itself is tested in C++ (sealed_text_test.cpp).
 */
class HugeRequestHeavyTest {
  static final String KEY = "0123456789abcdef";
  static final long GIB = 1L << 30;

  static long memAvailable() throws IOException {
    for (String line : Files.readAllLines(Path.of("/proc/meminfo"))) {
      if (line.startsWith("MemAvailable:")) return Long.parseLong(line.replaceAll("\\D", "")) * 1024;
    }
    return 0;
  }

  @Test
  void aRequestWhoseSealedTextNoJavaStringHoldsIsRefusedBeforeSealing() throws IOException {
    assumeTrue(memAvailable() >= 8 * GIB, "needs 8 GiB of memory available");
    // The JVM stage under ASan selects every jvm class; its shadow memory
    // would double the gigabytes.
    String preload = System.getenv("LD_PRELOAD");
    assumeTrue(preload == null || !preload.contains("libasan"), "not under a sanitizer");
    Context context = Driver.context();
    Driver.startUp(context);
    LogHooks.setDebug(false);
    String common = Driver.commonMap(context);
    // U+0001 is one byte of UTF-8 and six characters of JSON (\u0001).
    String prefix = "{\"common\":" + common + ",\"s\":\"";
    long wanted = (1L << 30) - prefix.length() - 2;
    int characters = (int) ((wanted + 5) / 6);
    String request = "{\"s\":\"" + "\u0001".repeat(characters) + "\"}";
    Host.reset();
    assertEquals("", SdkDrive.invokeJob(context, KEY, request));
    assertEquals(List.of("invokeJob failed: sealed text too long for a Java string"), Host.logged("e"));
    // The same JVM and library go on.
    String sealed = SdkDrive.invokeJob(context, KEY, "{\"after\":1}");
    assertEquals("{\"after\":1,\"common\":" + common + "}", PayloadOracle.open(sealed, KEY));
  }
}
