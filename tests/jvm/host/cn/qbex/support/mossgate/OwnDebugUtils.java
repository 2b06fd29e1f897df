package cn.qbex.support.mossgate;

import android.content.Context;
import cn.qbex.vandrel.testhost.Host;

public final class OwnDebugUtils {
  private OwnDebugUtils() {}

  public static boolean isOwnDebug(Context context, String file, String group, String key) {
    return (Boolean) Host.call("OwnDebugUtils", "isOwnDebug", context, file, group, key);
  }
}
