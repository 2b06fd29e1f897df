package cn.qbex.vandrel.testhost;

import java.lang.reflect.InvocationTargetException;
import java.lang.reflect.Method;

/**
 * Entry point of a child JVM: runs one public static scenario method and
 * exits 0, or prints the failure and exits 1. A scenario prints what the
 * parent checks, one fact per line, with {@link #report}.
 */
public final class Scenario {
  private Scenario() {}

  public static void report(String name, Object value) {
    System.out.println(name + "=" + value);
    System.out.flush();
  }

  public static void main(String[] args) throws Exception {
    Class<?> owner = Class.forName(args[0]);
    Method method = owner.getDeclaredMethod(args[1]);
    method.setAccessible(true);
    try {
      method.invoke(null);
    } catch (InvocationTargetException failure) {
      failure.getCause().printStackTrace();
      System.exit(1);
    }
    System.out.flush();
    System.exit(0);
  }
}
