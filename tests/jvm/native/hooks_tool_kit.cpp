// ToolKitHooks: the JNI text conversions as native callers use them.
#include <string>
#include <vector>

#include "hooks.h"
#include "host/tool_kit.h"
#include "jnisupport/jni_scoped.h"

namespace {

// The Java array's bytes followed by a zero byte, as a C text.
std::vector<char> CText(JNIEnv* env, jbyteArray bytes) {
  const jsize length = env->GetArrayLength(bytes);
  std::vector<char> text(static_cast<size_t>(length) + 1, '\0');
  env->GetByteArrayRegion(bytes, 0, length, reinterpret_cast<jbyte*>(text.data()));
  return text;
}

jbyteArray ToJavaBytes(JNIEnv* env, const std::string& bytes) {
  const auto length = static_cast<jsize>(bytes.size());
  jbyteArray array = env->NewByteArray(length);
  if (array != nullptr && length > 0) {
    env->SetByteArrayRegion(array, 0, length, reinterpret_cast<const jbyte*>(bytes.data()));
  }
  return array;
}

jstring GetJString(JNIEnv* env, jclass, jbyteArray bytes) {
  if (bytes == nullptr) return ToolKit::GetJString(env, nullptr);
  return ToolKit::GetJString(env, CText(env, bytes).data());
}

jbyteArray JString2String(JNIEnv* env, jclass, jstring text) {
  return ToJavaBytes(env, ToolKit::JString2String(env, text));
}

jbyteArray GetJByteArray(JNIEnv* env, jclass, jbyteArray bytes) {
  return ToolKit::GetJByteArray(env, CText(env, bytes).data());
}

// Converts `times` times within one native call, Java to native and back,
// dropping each new string; true when every round trip gave the text back.
jboolean RoundTripRepeatedly(JNIEnv* env, jclass, jstring text, jint times) {
  bool same = true;
  for (jint i = 0; i < times; ++i) {
    const std::string native = ToolKit::JString2String(env, text);
    vandrel::LocalRef<jstring> back(env, ToolKit::GetJString(env, native.c_str()));
    const std::string again = ToolKit::JString2String(env, back.get());
    same = same && again == native;
  }
  return same ? JNI_TRUE : JNI_FALSE;
}

const hooks::HookTable kToolKitHooks{
    "cn/qbex/vandrel/testhost/ToolKitHooks",
    {
        hooks::Row("getJString", "([B)Ljava/lang/String;", GetJString),
        hooks::Row("jString2String", "(Ljava/lang/String;)[B", JString2String),
        hooks::Row("getJByteArray", "([B)[B", GetJByteArray),
        hooks::Row("roundTripRepeatedly", "(Ljava/lang/String;I)Z", RoundTripRepeatedly),
    }};

}  // namespace
