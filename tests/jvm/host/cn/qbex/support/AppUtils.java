package cn.qbex.support;

import android.content.Context;
import cn.qbex.vandrel.testhost.Host;

public final class AppUtils {
  private AppUtils() {}

  public static String getAppName(Context context) {
    return (String) Host.call("AppUtils", "getAppName", context);
  }

  public static String getVersionName(Context context) {
    return (String) Host.call("AppUtils", "getVersionName", context);
  }

  public static String getVersionCodeStr(Context context) {
    return (String) Host.call("AppUtils", "getVersionCodeStr", context);
  }
}
