package cn.qbex.vandrel.core.impl;

import android.content.Context;

/** A driver class that lacks one of the six natives, so registering them fails. */
public final class SdkDrive {
  private SdkDrive() {}

  public static native void initSdkDrive(Context context);

  public static native void setParam(String key, String value);

  public static native String getParam(String key);

  public static native String invokeJob(Context context, String key, String request);

  public static native String parseJob(Context context, String key, String sealed);
}
