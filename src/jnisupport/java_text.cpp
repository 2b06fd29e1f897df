#include "jnisupport/java_text.h"

#include <cstring>
#include <limits>

#include "jnisupport/java_call.h"

namespace vandrel {
namespace {

// java.lang.String is always there: a failure here is the JVM out of memory,
// which the callers see as an empty result; nothing is reported.
constexpr JavaMember kStringFromBytes{MemberKind::kConstructor,
                                      "java/lang/String",
                                      "<init>",
                                      "([BLjava/lang/String;)V",
                                      "",
                                      nullptr,
                                      nullptr};
constexpr JavaMember kStringGetBytes{MemberKind::kInstanceMethod,
                                     "java/lang/String",
                                     "getBytes",
                                     "(Ljava/lang/String;)[B",
                                     "",
                                     nullptr,
                                     nullptr};

jvalue Object(jobject object) {
  jvalue value{};
  value.l = object;
  return value;
}

}  // namespace

LocalRef<jstring> NewJavaString(JNIEnv* env, const char* data, size_t size) {
  LocalRef<jstring> none(env, nullptr);
  if (size > static_cast<size_t>(std::numeric_limits<jsize>::max())) return none;
  LocalRef<jstring> charset(env, env->NewStringUTF("utf-8"));
  if (!charset) {
    ClearPendingException(env);
    return none;
  }
  const jsize length = static_cast<jsize>(size);
  LocalRef<jbyteArray> bytes(env, env->NewByteArray(length));
  if (!bytes) {
    ClearPendingException(env);
    return none;
  }
  if (length > 0) {
    env->SetByteArrayRegion(bytes.get(), 0, length, reinterpret_cast<const jbyte*>(data));
  }
  const jvalue args[] = {Object(bytes.get()), Object(charset.get())};
  std::optional<LocalRef<jobject>> text = NewObject(env, kStringFromBytes, args);
  if (!text) return none;
  return LocalRef<jstring>(env, static_cast<jstring>(text->Release()));
}

LocalRef<jstring> NewJavaString(JNIEnv* env, const char* text) {
  if (text == nullptr) text = "";
  return NewJavaString(env, text, std::strlen(text));
}

std::optional<std::string> JavaStringUtf8(JNIEnv* env, jstring text) {
  if (text == nullptr) return std::string();
  LocalRef<jstring> charset(env, env->NewStringUTF("UTF-8"));
  if (!charset) {
    ClearPendingException(env);
    return std::nullopt;
  }
  const jvalue args[] = {Object(charset.get())};
  std::optional<LocalRef<jobject>> result = CallObject(env, kStringGetBytes, text, args);
  if (!result || !*result) return std::nullopt;
  const auto bytes = static_cast<jbyteArray>(result->get());

  const jsize length = env->GetArrayLength(bytes);
  if (length <= 0) return std::string();
  const ByteArrayElements elements(env, bytes, JNI_ABORT);
  if (!elements) return std::nullopt;
  // The text ends before its first zero byte (a U+0000 in the Java string).
  const char* data = elements.data();
  const void* zero = std::memchr(data, 0, static_cast<size_t>(length));
  const size_t size = zero != nullptr ? static_cast<size_t>(static_cast<const char*>(zero) - data)
                                      : static_cast<size_t>(length);
  return std::string(data, size);
}

}  // namespace vandrel
