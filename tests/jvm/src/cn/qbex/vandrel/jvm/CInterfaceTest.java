package cn.qbex.vandrel.jvm;

import static java.nio.charset.StandardCharsets.US_ASCII;
import static java.nio.charset.StandardCharsets.UTF_8;
import static org.junit.jupiter.api.Assertions.assertAll;
import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import android.content.Context;
import cn.qbex.vandrel.core.impl.SdkDrive;
import cn.qbex.vandrel.testhost.CapiHooks;
import cn.qbex.vandrel.testhost.Driver;
import cn.qbex.vandrel.testhost.LogHooks;
import cn.qbex.vandrel.testhost.PayloadOracle;
import cn.qbex.vandrel.testhost.RequestHooks;
import java.util.ArrayList;
import java.util.HexFormat;
import java.util.List;
import java.util.Set;
import javax.crypto.Cipher;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.ValueSource;

/**
 * The C interface (vandrel.h) side by side with the JNI natives in one
 * process, under the profile start-up collected: over the request road's
 * generated corpus vandrel_seal gives invokeJob's text byte for byte and
 * vandrel_open parseJob's, and the common map is one map, whichever side
 * sets a member.
 */
class CInterfaceTest {
  static final String KEY = "0123456789abcdef";
  static final byte[] KEY_BYTES = KEY.getBytes(UTF_8);
  static final long SEED = 0x5eed_ca91L;
  static final int DOCUMENTS = 3000;
  /** The statuses a request invokeJob refuses gets from vandrel_seal. */
  static final Set<String> REFUSALS = Set.of("not a JSON object", "nested too deeply");

  final Context context = Driver.context();

  @BeforeEach
  void startUp() {
    Driver.startUp(context);
    LogHooks.setDebug(false);
  }

  /** The bytes invokeJob seals of a Java string: its UTF-8, up to its first U+0000. */
  static byte[] asInvokeJobReadsIt(String request) {
    int zero = request.indexOf('\0');
    return (zero < 0 ? request : request.substring(0, zero)).getBytes(UTF_8);
  }

  /** vandrel_seal's text, or "" and the status's name in `refusal`. */
  static String sealThroughC(byte[] request, List<String> refusal) {
    try {
      return new String(CapiHooks.seal(KEY_BYTES, request), US_ASCII);
    } catch (IllegalStateException refused) {
      refusal.add(refused.getMessage());
      return "";
    }
  }

  static String openThroughC(String sealed) {
    try {
      return new String(CapiHooks.open(KEY_BYTES, sealed.getBytes(UTF_8)), UTF_8);
    } catch (IllegalStateException refused) {
      return "<" + refused.getMessage() + ">";
    }
  }

  @Test
  void theCorpusSealsAndOpensToTheNativesBytes() {
    List<String> differences = new ArrayList<>();
    int sealed = 0;
    byte[][] documents = CapiHooks.corpus(SEED, DOCUMENTS);
    for (int i = 0; i < documents.length; i++) {
      String request = new String(documents[i], UTF_8);
      String viaJni = SdkDrive.invokeJob(context, KEY, request);
      List<String> refusal = new ArrayList<>();
      String viaC = sealThroughC(asInvokeJobReadsIt(request), refusal);
      if (!viaJni.equals(viaC)) {
        differences.add("sealing document " + i + ": " + viaJni.length() + " vs " + viaC.length() + " " + refusal);
      } else if (viaJni.isEmpty() && !REFUSALS.containsAll(refusal)) {
        differences.add("document " + i + " refused as " + refusal);
      }
      if (viaJni.isEmpty()) continue;
      sealed++;
      String openedJni = SdkDrive.parseJob(context, KEY, viaJni);
      if (!openedJni.equals(openThroughC(viaJni))) differences.add("opening document " + i);
      // The document's own bytes, sealed by javax.crypto: any bytes, zero and
      // ill-formed UTF-8 included, open alike.
      String foreign = HexFormat.of().formatHex(
          PayloadOracle.cbc(Cipher.ENCRYPT_MODE, "AES/CBC/PKCS5Padding", documents[i], KEY_BYTES));
      if (!SdkDrive.parseJob(context, KEY, foreign).equals(openThroughC(foreign))) {
        differences.add("opening javax.crypto's sealing of document " + i);
      }
    }
    assertEquals(List.of(), differences);
    assertTrue(sealed > DOCUMENTS / 2, "the corpus is mostly sealable: " + sealed);
  }

  @ParameterizedTest
  @ValueSource(strings = {"", "abc", "3c492cedd954cc383f3d3ee93e72848", "3c492cedd954cc383f3d3ee93e72848g",
      "3c492cedd954cc383f3d3ee93e728484zz"})
  void notASealedTextOpensToNothingOnEitherSide(String text) {
    assertAll(
        () -> assertEquals("", SdkDrive.parseJob(context, KEY, text)),
        () -> assertEquals("<bad sealed text>", openThroughC(text)));
  }

  @Test
  void anEnvelopeOpensAsDecryptResponse2OpensIt() {
    String response = "{\"code\":0,\"data\":{\"name\":\"é😀\"}}";
    String envelope = "{\"p\":\"" + PayloadOracle.seal(response, KEY) + "\",\"t\":1}";
    assertAll(
        () -> assertEquals(response, new String(CapiHooks.openEnvelope(KEY_BYTES, envelope.getBytes(UTF_8)), UTF_8)),
        () -> assertEquals(RequestHooks.decryptResponse2(context, KEY, envelope),
            new String(CapiHooks.openEnvelope(KEY_BYTES, envelope.getBytes(UTF_8)), UTF_8)));
  }

  @Test
  void theCommonMapIsOneMapForJavaAndNativeCode() {
    // What start-up collected is what native code sees and seals.
    String comm = SdkDrive.getComm(context);
    assertArrayEquals(comm.getBytes(UTF_8), CapiHooks.common());
    assertEquals(comm, "{\"common\":" + Driver.commonMap(context) + "}");
    String sealedByC = new String(CapiHooks.seal(KEY_BYTES, "{\"uid\":\"7\"}".getBytes(UTF_8)), US_ASCII);
    assertEquals("{\"common\":" + Driver.commonMap(context) + ",\"uid\":\"7\"}", PayloadOracle.open(sealedByC, KEY));

    // Native code sets, Java reads; Java sets, native code reads.
    CapiHooks.setParam("zz_native".getBytes(UTF_8), "é😀".getBytes(UTF_8));
    SdkDrive.setParam("zz_java", "v1");
    assertAll(
        () -> assertEquals("é😀", SdkDrive.getParam("zz_native")),
        () -> assertEquals("v1", new String(CapiHooks.getParam("zz_java".getBytes(UTF_8)), UTF_8)),
        () -> assertTrue(SdkDrive.getComm(context).endsWith(",\"zz_java\":\"v1\",\"zz_native\":\"\\u00e9\\ud83d\\ude00\"}}"),
            SdkDrive.getComm(context)),
        () -> assertArrayEquals(SdkDrive.getComm(context).getBytes(UTF_8), CapiHooks.common()),
        () -> assertEquals(SdkDrive.invokeJob(context, KEY, "{}"),
            new String(CapiHooks.seal(KEY_BYTES, "{}".getBytes(UTF_8)), US_ASCII)));

    // The device identifier's rule holds on both sides.
    String androidId = SdkDrive.getParam("android_id");
    CapiHooks.setParam("device_id".getBytes(UTF_8), androidId.getBytes(UTF_8));
    assertEquals("1", SdkDrive.getParam("id_type"));
    SdkDrive.setParam("device_id", androidId + "x");
    assertEquals("0", new String(CapiHooks.getParam("id_type".getBytes(UTF_8)), UTF_8));
  }

  @Test
  void aShortKeyIsRefusedOnBothSides() {
    assertAll(
        () -> assertEquals("", SdkDrive.invokeJob(context, "0123456789abcde", "{}")),
        () -> assertEquals("bad key", assertThrows(IllegalStateException.class,
            () -> CapiHooks.seal("0123456789abcde".getBytes(UTF_8), "{}".getBytes(UTF_8))).getMessage()));
  }
}
