package cn.qbex.support;

import android.content.Context;
import cn.qbex.vandrel.testhost.Host;

public final class PropertiesUtils {
  private PropertiesUtils() {}

  public static String getValue4Properties(Context context, String file, String group, String key) {
    return (String) Host.call("PropertiesUtils", "getValue4Properties",
        "PropertiesUtils.getValue4Properties:" + key, context, file, group, key);
  }
}
