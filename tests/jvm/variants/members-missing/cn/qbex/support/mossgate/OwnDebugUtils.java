package cn.qbex.support.mossgate;

import android.content.Context;

/** isOwnDebug answering a text instead of a boolean. */
public final class OwnDebugUtils {
  private OwnDebugUtils() {}

  public static String isOwnDebug(Context context, String file, String group, String key) {
    return "true";
  }
}
