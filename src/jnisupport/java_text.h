// Java strings to native UTF-8 text and back, without calling Java: the
// characters of a text come out in one critical region (GetStringCritical,
// for strings up to a Mi characters) or with GetStringRegion a chunk at a
// time, hex digits always by GetStringRegion, and go in with NewString (or
// NewStringUTF for text that is plain ASCII, which is modified UTF-8 as it
// stands), transcoded by codec/utf_transcode.h with exactly the JDK's results.
//
// A failure says so in the type: an empty owner or an empty optional, never
// an empty text; no exception is left pending. Java heap is needed only for
// the new strings; reading a string needs none.
#ifndef VANDREL_JNISUPPORT_JAVA_TEXT_H
#define VANDREL_JNISUPPORT_JAVA_TEXT_H

#include <jni.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "jnisupport/jni_scoped.h"

namespace vandrel {

// The most characters one Java string holds (a jsize).
inline constexpr size_t kMaxJavaStringLength = 0x7FFFFFFF;

// A new Java string of UTF-8 text, decoded as new String(bytes, UTF_8)
// decodes it: a four-byte character becomes a surrogate pair, each malformed
// part one U+FFFD. Empty when the JVM cannot make the string, or when it
// would hold more than kMaxJavaStringLength characters.
//
// A zero-terminated text, up to its first zero byte; a null text gives an
// empty string.
LocalRef<jstring> NewJavaString(JNIEnv* env, const char* text);
// Every byte of the text; a zero byte becomes U+0000.
LocalRef<jstring> NewJavaString(JNIEnv* env, const std::string& text);

// A new Java string of a text known to be plain ASCII (hex digits: a sealed
// text), made by NewStringUTF as it stands, with no scan of it. Empty when
// the JVM cannot make it or it would be longer than kMaxJavaStringLength.
//
// NewStringUTF rather than NewString from UTF-16: on HotSpot it is the
// faster of the two at every length (JobBench's result-string rows in
// docs/benchmarks.md), as NewString checks every unit for Latin-1 and
// narrows it again, and it needs no buffer of twice the text's size. ART,
// with compressed strings, counts the characters of modified UTF-8 and
// copies ASCII text that holds one byte per character as it stands; from
// UTF-16 it too would scan every unit and narrow it.
LocalRef<jstring> NewAsciiJavaString(JNIEnv* env, const std::string& text);
// The same of `size` bytes at `text`, which a zero byte ends (text[size]).
LocalRef<jstring> NewAsciiJavaString(JNIEnv* env, const char* text, size_t size);

// The standard UTF-8 bytes of a Java string, as String.getBytes(UTF_8) gives
// them (a lone surrogate becomes '?'), up to its first U+0000. A null string
// gives an empty text; empty when the text cannot be made (out of memory).
std::optional<std::string> JavaStringUtf8(JNIEnv* env, jstring text);

// The characters of a Java string; 0 for a null string.
inline size_t JavaStringLength(JNIEnv* env, jstring text) {
  return text != nullptr ? static_cast<size_t>(env->GetStringLength(text)) : 0;
}

// What decoding hex digits out of a Java string gave.
enum class JavaHex { kDecoded, kNotHex, kUnreadable };

// Decodes the hex digits [first, first + count) of a Java string (`count`
// even) into count / 2 bytes at `out`, a chunk at a time through the stack:
// no copy of the whole string and no Java heap. kNotHex when a character is
// not a hex digit (`out` then holds unspecified bytes), kUnreadable when the
// JVM did not give the characters.
JavaHex DecodeJavaHex(JNIEnv* env, jstring text, size_t first, size_t count, uint8_t* out);

// The most characters JavaStringModifiedUtf8Prefix reads.
inline constexpr size_t kMaxModifiedUtf8Prefix = 32;

// JNI's modified UTF-8 (GetStringUTFChars' bytes) of at most the first
// `count` characters (at most kMaxModifiedUtf8Prefix) of a Java string,
// written to `out`, which holds 3 * count bytes; returns the bytes written,
// 0 for a null string. For texts of which only the first bytes count, such
// as a key text.
size_t JavaStringModifiedUtf8Prefix(JNIEnv* env, jstring text, size_t count, char* out);

}  // namespace vandrel

#endif  // VANDREL_JNISUPPORT_JAVA_TEXT_H
