package cn.qbex.vandrel.bench;

/**
 * vandrel_seal, the C interface, called by native code in this process
 * (libvandrel_bench_capi.so): what a game's native code pays to seal a
 * request, beside what invokeJob costs through JNI.
 */
final class CapiSeal {
  private CapiSeal() {}

  static void load() {
    System.loadLibrary("vandrel_bench_capi");
  }

  /** The key's and the request's bytes that the next calls seal. */
  static native void prepare(byte[] key, byte[] request);

  /** One vandrel_seal and vandrel_free: the sealed text's length, or minus the status. */
  static native int seal();
}
