// Java strings to native UTF-8 text and back.
#ifndef VANDREL_JNISUPPORT_JAVA_TEXT_H
#define VANDREL_JNISUPPORT_JAVA_TEXT_H

#include <jni.h>

#include <cstddef>
#include <optional>
#include <string>

#include "jnisupport/jni_scoped.h"

namespace vandrel {

// A new Java string decoded from `size` bytes of standard UTF-8 by the Java
// platform (new String(bytes, "utf-8")): any byte sequence is accepted, a
// four-byte character becomes a surrogate pair and a malformed sequence
// becomes U+FFFD. Empty, with no exception left pending, when the JVM cannot
// make it.
LocalRef<jstring> NewJavaString(JNIEnv* env, const char* data, size_t size);

// The same for a zero-terminated text, up to its first zero byte; a null
// text gives an empty string.
LocalRef<jstring> NewJavaString(JNIEnv* env, const char* text);

// The standard UTF-8 bytes of a Java string (String.getBytes("UTF-8")), up to
// its first U+0000. Empty when the JVM cannot give them; a null string gives
// an empty text.
std::optional<std::string> JavaStringUtf8(JNIEnv* env, jstring text);

}  // namespace vandrel

#endif  // VANDREL_JNISUPPORT_JAVA_TEXT_H
