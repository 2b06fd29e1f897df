package cn.qbex.vandrel.jvm;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import cn.qbex.vandrel.testhost.ChildJvm;
import cn.qbex.vandrel.testhost.CryptoHooks;
import cn.qbex.vandrel.testhost.Driver;
import cn.qbex.vandrel.testhost.Host;
import cn.qbex.vandrel.testhost.PayloadOracle;
import cn.qbex.vandrel.testhost.Scenario;
import java.nio.charset.StandardCharsets;
import java.util.HexFormat;
import java.util.List;
import java.util.SplittableRandom;
import javax.crypto.Cipher;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Test;

/**
 * The payload cipher against a real peer, javax.crypto, in both directions,
 * and its delegation to the host's own Java cipher. The cipher's own rules
 * (short keys, padding, texts that are not sealed) are checked in C++, in
 * tests/crypto/aes_utils_test.cpp.
 */
class AesUtilsTest {
  @BeforeAll
  static void load() {
    Driver.loadWithHooks();
  }

  @BeforeEach
  void resetHost() {
    Host.reset();
  }

  /** The peer: AES/CBC/PKCS5Padding, key = the key text's first 16 bytes, IV = those reversed. */
  private static byte[] peer(int mode, byte[] input, byte[] keyText) {
    return PayloadOracle.cbc(mode, "AES/CBC/PKCS5Padding", input, keyText);
  }

  /** Random bytes of the given length without a zero byte (C texts end at one). */
  private static byte[] text(SplittableRandom random, int length) {
    byte[] bytes = new byte[length];
    for (int i = 0; i < length; i++) bytes[i] = (byte) (1 + random.nextInt(255));
    return bytes;
  }

  @Test
  void javaxOpensWhatWeSealAndWeOpenWhatJavaxSeals() {
    SplittableRandom random = new SplittableRandom(20261220);
    for (int round = 0; round < 400; round++) {
      int length = round < 70 ? round : random.nextInt(5000);
      byte[] plain = text(random, length);
      byte[] key = text(random, 16 + random.nextInt(20));

      String sealed = new String(CryptoHooks.encrypt(plain, key), StandardCharsets.US_ASCII);
      assertTrue(sealed.matches("([0-9a-f]{32})+"), "lower-case hex of whole blocks");
      assertArrayEquals(plain, peer(Cipher.DECRYPT_MODE, HexFormat.of().parseHex(sealed), key),
          "javax.crypto opens our payload, length " + length);

      byte[] theirs = peer(Cipher.ENCRYPT_MODE, plain, key);
      assertEquals(HexFormat.of().formatHex(theirs), sealed, "same bytes as the peer seals");
      byte[] upper = HexFormat.of().withUpperCase().formatHex(theirs).getBytes(StandardCharsets.US_ASCII);
      assertArrayEquals(plain, CryptoHooks.decrypt(upper, key), "we open the peer's payload");
    }
  }

  @Test
  void controlCharactersComeBackWhole() {
    byte[] key = "0123456789abcdef".getBytes(StandardCharsets.US_ASCII);
    for (String plain : List.of("ab\ncd", "\t", "line\r\nnext\u0010", "\u0001\u0002\u0003")) {
      byte[] bytes = plain.getBytes(StandardCharsets.UTF_8);
      String theirs = HexFormat.of().formatHex(peer(Cipher.ENCRYPT_MODE, bytes, key));
      assertArrayEquals(bytes, CryptoHooks.decrypt(theirs.getBytes(StandardCharsets.US_ASCII), key), plain);
    }
  }

  @Test
  void delegatesToTheHostCipherWithBothTextsInOrder() {
    Host.answer("AesUtils.encrypt", "sealed by host");
    Host.answer("AesUtils.decrypt", "\uD83D\uDE00 opened");
    assertEquals("sealed by host", CryptoHooks.encrypt2("plain \u4e2d", "key \uD83D\uDE00"));
    assertEquals("\uD83D\uDE00 opened", CryptoHooks.decrypt2("cipher", "key"));
    assertEquals(List.of(
        "AesUtils.encrypt(\"plain \u4e2d\", \"key \uD83D\uDE00\")",
        "AesUtils.decrypt(\"cipher\", \"key\")"),
        Host.calls().stream().map(Object::toString).toList());
  }

  @Test
  void aNullOrThrowingHostCipherGivesEmptyText() {
    Host.answer("AesUtils.encrypt", null);
    assertEquals("", CryptoHooks.encrypt2("a", "b"));
    Host.answer("AesUtils.decrypt", new IllegalStateException("host cipher broke"));
    assertEquals("", CryptoHooks.decrypt2("a", "b"));
    assertEquals(List.of(), Host.logged("e"), "the host cipher's failures go to the system log");
  }

  @Test
  void manyCallsInOneNativeFrameKeepNoLocalReference() {
    CryptoHooks.encrypt2Repeatedly(200);  // -Xcheck:jni reports an overflowing frame
    assertEquals(200, Host.callsTo("AesUtils.encrypt").size());
  }

  static void hostCipherAbsent() {
    Driver.loadWithHooks();
    Scenario.report("encrypt2", "[" + CryptoHooks.encrypt2("a", "b") + "]");
    Scenario.report("decrypt2", "[" + CryptoHooks.decrypt2("a", "b") + "]");
    Scenario.report("logger", Host.calls().size());
  }

  @Test
  void anAbsentHostCipherIsReportedToTheSystemLogOncePerCall() {
    ChildJvm.Result child = ChildJvm.create()
        .without("cn/qbex/support/encryption/aes/AesUtils").run(AesUtilsTest.class, "hostCipherAbsent");
    assertEquals("[]", child.fact("encrypt2"));
    assertEquals("[]", child.fact("decrypt2"));
    assertEquals("0", child.fact("logger"), "nothing goes through the host logger");
    assertEquals(List.of("E/vandrel_jni: aes impl clz is nullptr !!!", "E/vandrel_jni: aes impl clz is nullptr !!!"),
        child.systemLog());
  }

  static void hostCipherWithoutEncrypt() {
    Driver.loadWithHooks();
    Host.answer("AesUtils.decrypt", "still here");
    Scenario.report("encrypt2", "[" + CryptoHooks.encrypt2("a", "b") + "]");
    Scenario.report("decrypt2", CryptoHooks.decrypt2("a", "b"));
    Host.answer("AesUtils.decrypt", new IllegalStateException("host cipher broke"));
    Scenario.report("throwing", "[" + CryptoHooks.decrypt2("a", "b") + "]");
  }

  @Test
  void aHostCipherWithoutTheMethodOrThrowingGivesEmptyTextAndGoesOn() {
    ChildJvm.Result child = ChildJvm.create().withVariant("aes-without-encrypt")
        .run(AesUtilsTest.class, "hostCipherWithoutEncrypt");
    assertEquals("[]", child.fact("encrypt2"));
    assertEquals("still here", child.fact("decrypt2"));
    assertEquals("[]", child.fact("throwing"));
    assertEquals(List.of("E/vandrel_jni: AesUtils.encrypt not found", "E/vandrel_jni: AesUtils.decrypt threw"),
        child.systemLog());
  }
}
