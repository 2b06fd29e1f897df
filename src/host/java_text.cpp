/*
 * Converts text between native UTF-8 and Java strings for ToolKit. Going to Java it relies on
 * NewJavaString; coming back it calls String.getBytes with a charset name and copies the array
 * into a std::string. GetStringUTFChars would give modified UTF-8 instead.
 */
#include <cstring>
#include <string>

#include "host/java_string.h"
#include "host/jni_scoped.h"
#include "host/tool_kit.h"

jstring ToolKit::GetJString(JNIEnv* env, const char* text) {
  if (env == nullptr) return nullptr;
  return vandrel::NewJavaString(env, text);
}

// Null input, an empty string and a failed JNI step all give "", so a caller cannot tell them
// apart.
std::string ToolKit::JString2String(JNIEnv* env, jstring text) {
  if (env == nullptr || text == nullptr) return {};
  vandrel::LocalRef<jclass> string_class(env, env->FindClass("java/lang/String"));
  if (!string_class) {
    vandrel::ClearPendingException(env);
    return {};
  }
  vandrel::LocalRef<jstring> charset(env, env->NewStringUTF("UTF-8"));
  if (!charset) {
    vandrel::ClearPendingException(env);
    return {};
  }
  const jmethodID get_bytes =
      env->GetMethodID(string_class.get(), "getBytes", "(Ljava/lang/String;)[B");
  if (get_bytes == nullptr) {
    vandrel::ClearPendingException(env);
    return {};
  }
  vandrel::LocalRef<jbyteArray> bytes(
      env, static_cast<jbyteArray>(env->CallObjectMethod(text, get_bytes, charset.get())));
  // The exception check runs first so that a throw is cleared even though the array is then null
  // too.
  if (vandrel::ClearPendingException(env) || !bytes) return {};

  const jsize length = env->GetArrayLength(bytes.get());
  if (length <= 0) return {};
  vandrel::ByteArrayElements elements(env, bytes.get(), 0);
  if (!elements) return {};
  // The text ends before its first zero byte (a U+0000 in the Java string).
  const char* data = elements.data();
  // The search is bounded by length because a Java array has no terminator. For the bytes 'a',
  // 'b', 0, 'c' the zero is at offset 2, so the result is "ab".
  const void* zero = std::memchr(data, 0, static_cast<size_t>(length));
  const size_t size = zero != nullptr ? static_cast<size_t>(static_cast<const char*>(zero) - data)
                                      : static_cast<size_t>(length);
  // The bytes are copied into the result before elements and bytes are destroyed.
  return std::string(data, size);
}

jbyteArray ToolKit::GetJByteArray(JNIEnv*, const char*) { return nullptr; }
