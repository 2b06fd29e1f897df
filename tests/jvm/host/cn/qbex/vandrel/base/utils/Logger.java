package cn.qbex.vandrel.base.utils;

import cn.qbex.vandrel.testhost.Host;

/**
 * Stand-in host logger: records every line. The answer key is named
 * explicitly: with a String first argument Host.call would take the tag (or
 * the message) for the key and drop it from the recorded arguments.
 */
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

  public static void logHandler(String message) {
    Host.call("Logger", "logHandler", "Logger.logHandler", message);
  }
}
