package cn.qbex.support.device;

import android.content.Context;

/** Instance methods instead of static ones, one of another type, one absent. */
public final class DeviceInfoUtils {
  public int getAndroidDeviceId(Context context) {
    return 7;
  }

  public boolean isEmulator(Context context) {
    return false;
  }
}
