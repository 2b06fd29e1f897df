package cn.qbex.vandrel.testhost;

/**
 * The C interface (vandrel.h: vandrel_seal, vandrel_open, ...) called from
 * the test's own natives with the bytes given, and the request road's
 * generated corpus (tests/jsontext/json_corpus.h). A call that gives a
 * status other than ok throws an IllegalStateException with the status's
 * name.
 */
public final class CapiHooks {
  private CapiHooks() {}

  public static native byte[] seal(byte[] key, byte[] request);

  public static native byte[] open(byte[] key, byte[] sealed);

  public static native byte[] openEnvelope(byte[] key, byte[] response);

  public static native void setParam(byte[] name, byte[] value);

  public static native byte[] getParam(byte[] name);

  /** vandrel_get_common's text. */
  public static native byte[] common();

  /** The first count documents of the corpus for the seed, as bytes. */
  public static native byte[][] corpus(long seed, int count);
}
