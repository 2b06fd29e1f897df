package cn.qbex.vandrel.base.utils;

import cn.qbex.vandrel.testhost.Host;

/** A host logger without d; the other levels record as usual. */
public final class Logger {
  private Logger() {}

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
