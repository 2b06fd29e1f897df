package cn.qbex.vandrel.testhost;

import android.content.Context;

/**
 * The request kit (RequestKit), called from native code. An error of the
 * JSON model arrives as an IllegalStateException whose message starts with
 * "LogicError: " or "RuntimeError: ".
 */
public final class RequestHooks {
  private RequestHooks() {}

  /** The compact JSON of RequestKit::HandleRequest. */
  public static native String handleRequest(String request);

  public static native String encryptRequest2(Context context, String key, String request);

  public static native String decryptResponse2(Context context, String key, String response);

  /**
   * RequestKit::DecryptResponse2 through an environment that counts the
   * texts it takes and gives back: "taken released outcome", the outcome
   * being "ok", "LogicError" or "RuntimeError".
   */
  public static native String countedDecryptResponse2(String key, String response);
}
