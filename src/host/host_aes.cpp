// AesUtils::Encrypt2 and Decrypt2: the host's own Java cipher. Kept apart
// from crypto/ so that the pure cipher code never sees JNI.
#include <jni.h>

#include <string>

#include "crypto/aes_utils.h"
#include "host/host_call.h"
#include "host/java_string.h"
#include "host/jni_scoped.h"

namespace {

constexpr char kHostAesClass[] = "cn/qbex/support/encryption/aes/AesUtils";
constexpr char kTextsToText[] = "(Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;";
constexpr char kHostAesMissing[] = "aes impl clz is nullptr !!!";

constexpr vandrel::HostMember kHostEncrypt{kHostAesClass, "encrypt", kTextsToText,
                                           kHostAesMissing,
                                           vandrel::MissingClassReport::kSystemLog};
constexpr vandrel::HostMember kHostDecrypt{kHostAesClass, "decrypt", kTextsToText,
                                           kHostAesMissing,
                                           vandrel::MissingClassReport::kSystemLog};

// Calls the host method with the two texts in order; "" on any failure
// (a missing class, method or a throwing call is reported to the system log).
std::string CallHostCipher(JNIEnv* env, const vandrel::HostMember& member,
                           const std::string& first, const std::string& second) {
  if (env == nullptr) return {};
  vandrel::LocalRef<jstring> first_text(
      env, vandrel::NewJavaString(env, first.data(), first.size()));
  if (!first_text) return {};
  vandrel::LocalRef<jstring> second_text(
      env, vandrel::NewJavaString(env, second.data(), second.size()));
  if (!second_text) return {};
  jvalue args[2];
  args[0].l = first_text.get();
  args[1].l = second_text.get();
  return vandrel::HostText(env, vandrel::CallStaticObject(env, member, args));
}

}  // namespace

std::string AesUtils::Encrypt2(JNIEnv* env, const std::string& first, const std::string& second) {
  return CallHostCipher(env, kHostEncrypt, first, second);
}

std::string AesUtils::Decrypt2(JNIEnv* env, const std::string& first, const std::string& second) {
  return CallHostCipher(env, kHostDecrypt, first, second);
}
