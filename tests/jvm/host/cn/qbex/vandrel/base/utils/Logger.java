package cn.qbex.vandrel.base.utils;

import cn.qbex.vandrel.testhost.Host;

/** Stand-in host logger: records every line. */
public final class Logger {
  private Logger() {}

  public static void d(String tag, Object message) {
    Host.call("Logger", "d", tag, message);
  }

  public static void i(String tag, Object message) {
    Host.call("Logger", "i", tag, message);
  }

  public static void e(String tag, Object message) {
    Host.call("Logger", "e", tag, message);
  }

  public static void logHandler(String message) {
    Host.call("Logger", "logHandler", message);
  }
}
