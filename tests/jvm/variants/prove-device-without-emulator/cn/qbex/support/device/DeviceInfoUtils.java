package cn.qbex.support.device;

import android.content.Context;
import cn.qbex.vandrel.testhost.Host;

/** A host DeviceInfoUtils without isEmulator; the other methods answer as usual. */
public final class DeviceInfoUtils {
  private DeviceInfoUtils() {}

  public static String getAndroidDeviceId(Context context) {
    return (String) Host.call("DeviceInfoUtils", "getAndroidDeviceId", context);
  }

  public static String getNetworkType(Context context) {
    return (String) Host.call("DeviceInfoUtils", "getNetworkType", context);
  }
}
