// Making Java strings from native UTF-8 text.
#ifndef VANDREL_HOST_JAVA_STRING_H
#define VANDREL_HOST_JAVA_STRING_H

#include <jni.h>

#include <cstddef>

namespace vandrel {

// A new Java string decoded from `size` bytes of standard UTF-8 by the Java
// platform (new String(bytes, "utf-8")): any byte sequence is accepted, a
// four-byte character becomes a surrogate pair and a malformed sequence
// becomes U+FFFD. Null, with no exception left pending, when the JVM cannot
// make it.
jstring NewJavaString(JNIEnv* env, const char* data, size_t size);

// The same for a zero-terminated text, up to its first zero byte; a null
// text gives an empty string.
jstring NewJavaString(JNIEnv* env, const char* text);

}  // namespace vandrel

#endif  // VANDREL_HOST_JAVA_STRING_H
