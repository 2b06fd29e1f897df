// CryptoHooks: the payload cipher as native callers use it. Texts cross as
// byte arrays so a test controls every byte.
#include <cstdlib>
#include <memory>
#include <string>

#include "crypto/aes_utils.h"
#include "hooks.h"
#include "host/tool_kit.h"

namespace {

// The bytes of a Java array, zero-terminated (a zero byte inside ends the
// text as far as the C interface is concerned).
std::string Bytes(JNIEnv* env, jbyteArray array) {
  if (array == nullptr) return {};
  const jsize length = env->GetArrayLength(array);
  std::string bytes(static_cast<size_t>(length), '\0');
  env->GetByteArrayRegion(array, 0, length, reinterpret_cast<jbyte*>(&bytes[0]));
  return bytes;
}

jbyteArray ToArray(JNIEnv* env, const char* text) {
  if (text == nullptr) return nullptr;
  const std::string bytes(text);
  jbyteArray array = env->NewByteArray(static_cast<jsize>(bytes.size()));
  if (array == nullptr) return nullptr;
  env->SetByteArrayRegion(array, 0, static_cast<jsize>(bytes.size()),
                          reinterpret_cast<const jbyte*>(bytes.data()));
  return array;
}

struct FreeDeleter {
  void operator()(char* p) const { std::free(p); }
};

jbyteArray Encrypt(JNIEnv* env, jclass, jbyteArray text, jbyteArray key) {
  const std::string plain = Bytes(env, text);
  const std::string key_text = Bytes(env, key);
  std::unique_ptr<char, FreeDeleter> sealed(
      AesUtils::Encrypt(plain.c_str(), reinterpret_cast<const unsigned char*>(key_text.c_str())));
  return ToArray(env, sealed.get());
}

jbyteArray Decrypt(JNIEnv* env, jclass, jbyteArray hex, jbyteArray key) {
  const std::string sealed = Bytes(env, hex);
  const std::string key_text = Bytes(env, key);
  std::unique_ptr<char, FreeDeleter> plain(
      AesUtils::Decrypt(sealed.c_str(), reinterpret_cast<const unsigned char*>(key_text.c_str())));
  return ToArray(env, plain.get());
}

jstring Encrypt2(JNIEnv* env, jclass, jstring first, jstring second) {
  const std::string result = AesUtils::Encrypt2(env, ToolKit::JString2String(env, first),
                                                ToolKit::JString2String(env, second));
  return ToolKit::GetJString(env, result.c_str());
}

jstring Decrypt2(JNIEnv* env, jclass, jstring first, jstring second) {
  const std::string result = AesUtils::Decrypt2(env, ToolKit::JString2String(env, first),
                                                ToolKit::JString2String(env, second));
  return ToolKit::GetJString(env, result.c_str());
}

// Encrypt2 many times in one native frame: a leaked local reference per
// call would overflow the frame's capacity, which -Xcheck:jni reports.
void Encrypt2Repeatedly(JNIEnv* env, jclass, jint times) {
  for (jint i = 0; i < times; ++i) AesUtils::Encrypt2(env, "a", "b");
}

// clang-format off
const hooks::HookTable kCryptoHooks{
    "cn/qbex/vandrel/testhost/CryptoHooks",
    {
        hooks::Row("encrypt", "([B[B)[B", Encrypt),
        hooks::Row("decrypt", "([B[B)[B", Decrypt),
        hooks::Row("encrypt2", "(Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;", Encrypt2),
        hooks::Row("decrypt2", "(Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;", Decrypt2),
        hooks::Row("encrypt2Repeatedly", "(I)V", Encrypt2Repeatedly),
    }};
// clang-format on

}  // namespace
