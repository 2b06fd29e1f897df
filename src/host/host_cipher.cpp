// AesUtils::Encrypt2 and Decrypt2: the host's own Java cipher. Kept out of
// crypto/ so that the pure cipher code never sees JNI.
#include <jni.h>

#include <string>

#include "crypto/aes_utils.h"
#include "host/host_call.h"
#include "jnisupport/java_call.h"
#include "jnisupport/java_text.h"
#include "jnisupport/jni_scoped.h"
#include "log/system_log.h"

namespace {

using vandrel::JavaMember;
using vandrel::MemberKind;

constexpr char kHostAesClass[] = "cn/qbex/support/encryption/aes/AesUtils";
constexpr char kTextsToText[] = "(Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;";
constexpr char kHostAesMissing[] = "aes impl clz is nullptr !!!";

// Everything about the host cipher goes straight to the system log.
constexpr JavaMember HostCipherMethod(const char* name) {
  return {MemberKind::kStaticMethod, kHostAesClass,       name, kTextsToText, kHostAesMissing,
          vandrel::ToSystemLog,      vandrel::ToSystemLog};
}

constexpr JavaMember kHostEncrypt = HostCipherMethod("encrypt");
constexpr JavaMember kHostDecrypt = HostCipherMethod("decrypt");

// Calls the host method with the two texts in order; "" on any failure.
std::string CallHostCipher(JNIEnv* env, const JavaMember& member, const std::string& first,
                           const std::string& second) {
  if (env == nullptr) return {};
  const vandrel::LocalRef<jstring> first_text = vandrel::NewJavaString(env, first);
  const vandrel::LocalRef<jstring> second_text =
      first_text ? vandrel::NewJavaString(env, second) : vandrel::LocalRef<jstring>(env, nullptr);
  if (!second_text) {
    vandrel::ReportMemberFailure(env, member, "arguments not made");
    return {};
  }
  jvalue args[2];
  args[0].l = first_text.get();
  args[1].l = second_text.get();
  return vandrel::HostText(env, member, vandrel::CallObject(env, member, nullptr, args));
}

}  // namespace

std::string AesUtils::Encrypt2(JNIEnv* env, const std::string& first, const std::string& second) {
  return CallHostCipher(env, kHostEncrypt, first, second);
}

std::string AesUtils::Decrypt2(JNIEnv* env, const std::string& first, const std::string& second) {
  return CallHostCipher(env, kHostDecrypt, first, second);
}
