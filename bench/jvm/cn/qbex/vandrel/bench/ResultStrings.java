package cn.qbex.vandrel.bench;

/**
 * The two ways a native makes a long ASCII result string without a Java
 * call (libvandrel_bench_strings.so): NewStringUTF of the text, which is
 * modified UTF-8 as it stands, and NewString of its UTF-16 units; beside
 * them, for comparison, a byte array handed to a String constructor, which
 * is a Java call.
 */
final class ResultStrings {
  private ResultStrings() {}

  static void load() {
    System.loadLibrary("vandrel_bench_strings");
  }

  /** Makes the text of {@code characters} hex digits that the next calls turn into strings. */
  static native void prepare(int characters);

  static native String fromModifiedUtf8();

  static native String fromUtf16();

  /** A byte array and a String constructor called from the native (a Java call, for comparison). */
  static native String fromBytesByConstructor();
}
