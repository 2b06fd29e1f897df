package cn.qbex.vandrel.testhost;

import android.content.Context;

/** The application, device and configuration readers (ToolKit, ParamsKit), called from native code. */
public final class HostHooks {
  private HostHooks() {}

  public static native String appName(Context context);

  public static native String packageName(Context context);

  public static native String serverVersion();

  public static native String clientVersion();

  public static native String versionName(Context context);

  public static native String versionCode(Context context);

  public static native String androidDeviceId(Context context);

  public static native int networkType(Context context);

  public static native boolean isEmulator(Context context);

  public static native String deviceSoftwareVersion();

  public static native String deviceModel();

  public static native String deviceManufacturer();

  public static native String mobileBrand();

  public static native String value4Properties(Context context, String key);

  public static native String gcpCode(Context context);

  public static native String gameCode(Context context);

  public static native boolean debugModel(Context context);
}
