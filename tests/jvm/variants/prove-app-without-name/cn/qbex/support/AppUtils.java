package cn.qbex.support;

import android.content.Context;
import cn.qbex.vandrel.testhost.Host;

/** A host AppUtils without getAppName; the other methods answer as usual. */
public final class AppUtils {
  private AppUtils() {}

  public static String getVersionName(Context context) {
    return (String) Host.call("AppUtils", "getVersionName", context);
  }

  public static String getVersionCodeStr(Context context) {
    return (String) Host.call("AppUtils", "getVersionCodeStr", context);
  }
}
