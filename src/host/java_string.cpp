/*
 * Makes Java strings by passing raw bytes and a charset name to String's own constructor, since
 * NewStringUTF expects modified UTF-8 and would misread four-byte characters. The zero-terminated
 * overload measures its text and hands it to the sized one, where each failing step clears the
 * exception and gives null.
 */
#include "host/java_string.h"

#include <cstring>
#include <limits>

#include "host/jni_scoped.h"

namespace vandrel {

jstring NewJavaString(JNIEnv* env, const char* data, size_t size) {
  // A Java array length is a signed 32-bit jsize: 2^31 bytes would turn negative in the cast
  // below.
  if (size > static_cast<size_t>(std::numeric_limits<jsize>::max())) return nullptr;
  LocalRef<jclass> string_class(env, env->FindClass("java/lang/String"));
  if (!string_class) {
    ClearPendingException(env);
    return nullptr;
  }
  const jmethodID constructor =
      env->GetMethodID(string_class.get(), "<init>", "([BLjava/lang/String;)V");
  if (constructor == nullptr) {
    ClearPendingException(env);
    return nullptr;
  }
  LocalRef<jstring> charset(env, env->NewStringUTF("utf-8"));
  if (!charset) {
    ClearPendingException(env);
    return nullptr;
  }
  const jsize length = static_cast<jsize>(size);
  LocalRef<jbyteArray> bytes(env, env->NewByteArray(length));
  if (!bytes) {
    ClearPendingException(env);
    return nullptr;
  }
  // With size 0 the data pointer is never touched, so it may be null.
  if (length > 0) {
    env->SetByteArrayRegion(bytes.get(), 0, length, reinterpret_cast<const jbyte*>(data));
  }
  auto* text = static_cast<jstring>(
      env->NewObject(string_class.get(), constructor, bytes.get(), charset.get()));
  // The result is a plain local reference that the caller must release; the temporaries go with
  // their LocalRefs.
  if (ClearPendingException(env)) return nullptr;
  return text;
}

jstring NewJavaString(JNIEnv* env, const char* text) {
  if (text == nullptr) text = "";
  return NewJavaString(env, text, std::strlen(text));
}

}  // namespace vandrel
