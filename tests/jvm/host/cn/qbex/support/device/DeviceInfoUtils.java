package cn.qbex.support.device;

import android.content.Context;
import cn.qbex.vandrel.testhost.Host;

public final class DeviceInfoUtils {
  private DeviceInfoUtils() {}

  public static String getAndroidDeviceId(Context context) {
    return (String) Host.call("DeviceInfoUtils", "getAndroidDeviceId", context);
  }

  public static String getNetworkType(Context context) {
    return (String) Host.call("DeviceInfoUtils", "getNetworkType", context);
  }

  public static boolean isEmulator(Context context) {
    return (Boolean) Host.call("DeviceInfoUtils", "isEmulator", context);
  }
}
