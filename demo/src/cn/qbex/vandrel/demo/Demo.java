package cn.qbex.vandrel.demo;

import android.content.Context;
import cn.qbex.vandrel.core.impl.SdkDrive;
import cn.qbex.vandrel.testhost.Host;
import java.nio.charset.StandardCharsets;
import java.util.HexFormat;
import javax.crypto.Cipher;
import javax.crypto.spec.IvParameterSpec;
import javax.crypto.spec.SecretKeySpec;

/**
 * A tour of libvandrel.so as a game's SDK uses it, with stand-in host
 * classes: start-up, parameters, a sealed request, and responses opened.
 */
public final class Demo {
  private static final String KEY = "0123456789abcdef";

  private Demo() {}

  public static void main(String[] args) throws Exception {
    System.loadLibrary("vandrel");
    Context context = new Context();

    section("Before start-up, the common parameters are empty");
    show("getComm", SdkDrive.getComm(context));

    section("Start-up: initSdkDrive collects the profile from the host");
    SdkDrive.initSdkDrive(context);
    show("getComm", SdkDrive.getComm(context));

    section("Single parameters");
    SdkDrive.setParam("device_id", "a1b2c3d4e5f60718");
    show("setParam device_id, then getParam id_type", SdkDrive.getParam("id_type"));
    show("getParam game_name", SdkDrive.getParam("game_name"));

    section("Sealing a request: \"common\" attached, compact JSON, AES-128-CBC, hex");
    String request = "{\"action\":\"login\",\"user\":\"player1\"}";
    show("request", request);
    show("key", KEY);
    String sealed = SdkDrive.invokeJob(context, KEY, request);
    show("invokeJob", sealed);
    for (String line : Host.logged("d")) {
      show("debug line the host logger received", line);
    }

    section("The same request opened by parseJob");
    show("parseJob", SdkDrive.parseJob(context, KEY, sealed));

    section("A response sealed by a backend (javax.crypto) and opened by parseJob");
    String response = "{\"code\":0,\"msg\":\"welcome back\"}";
    String sealedResponse = sealLikeABackend(response, KEY);
    show("backend's response", response);
    show("sealed by the backend", sealedResponse);
    show("parseJob", SdkDrive.parseJob(context, KEY, sealedResponse));
  }

  /** What a backend does: AES-128-CBC, PKCS#7, IV = the key's 16 bytes reversed, hex. */
  static String sealLikeABackend(String text, String key) throws Exception {
    byte[] keyBytes = key.substring(0, 16).getBytes(StandardCharsets.UTF_8);
    byte[] iv = new byte[16];
    for (int i = 0; i < 16; i++) iv[i] = keyBytes[15 - i];
    Cipher cipher = Cipher.getInstance("AES/CBC/PKCS5Padding");
    cipher.init(Cipher.ENCRYPT_MODE, new SecretKeySpec(keyBytes, "AES"), new IvParameterSpec(iv));
    return HexFormat.of().formatHex(cipher.doFinal(text.getBytes(StandardCharsets.UTF_8)));
  }

  private static void section(String title) {
    System.out.println();
    System.out.println("== " + title);
  }

  private static void show(String label, String value) {
    System.out.println("  " + label + ":");
    System.out.println("    " + value);
  }
}
