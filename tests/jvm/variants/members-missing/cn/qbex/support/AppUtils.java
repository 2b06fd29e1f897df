package cn.qbex.support;

import android.content.Context;
import cn.qbex.vandrel.testhost.Host;

/** AppUtils without getAppName and getVersionName. */
public final class AppUtils {
  private AppUtils() {}

  public static String getVersionCodeStr(Context context) {
    return (String) Host.call("AppUtils", "getVersionCodeStr", context);
  }
}
