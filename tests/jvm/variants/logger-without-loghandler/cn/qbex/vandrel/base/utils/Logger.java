package cn.qbex.vandrel.base.utils;

import cn.qbex.vandrel.testhost.Host;

/** A host logger without logHandler; the other levels record as usual. */
public final class Logger {
  private Logger() {}

  public static void d(String tag, Object message) {
    Host.call("Logger", "d", "Logger.d", tag, message);
  }

  public static void i(String tag, Object message) {
    Host.call("Logger", "i", "Logger.i", tag, message);
  }

  public static void e(String tag, Object message) {
    Host.call("Logger", "e", "Logger.e", tag, message);
  }
}
