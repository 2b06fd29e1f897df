package cn.qbex.support;

import android.content.Context;

/** getValue4Properties without the group argument. */
public final class PropertiesUtils {
  private PropertiesUtils() {}

  public static String getValue4Properties(Context context, String file, String key) {
    return file + key;
  }
}
