package cn.qbex.vandrel.testhost;

/**
 * The process's address space, narrowed for a moment so that the library's
 * own allocations fail (tests/jvm/native/hooks_limits.cpp). For child JVMs
 * only, and never under a sanitizer.
 */
public final class LimitHooks {
  private LimitHooks() {}

  /**
   * Lets the process map at most {@code margin} bytes more than it has mapped
   * now, after malloc has given back what it holds free at the top of its
   * heap; false when refused.
   */
  public static native boolean narrowAddressSpace(long margin);

  /** Gives the address space its limit from before back. */
  public static native void restoreAddressSpace();
}
