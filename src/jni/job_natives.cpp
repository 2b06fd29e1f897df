// invokeJob and parseJob: sealing requests and opening responses.
#include <json/json.h>

#include <string>

#include "common/comm_map.h"
#include "common/heap_text.h"
#include "common/key_text.h"
#include "crypto/aes_utils.h"
#include "host/json_tree.h"
#include "host/tool_kit.h"
#include "jni/native_guard.h"
#include "jni/natives.h"
#include "jnisupport/jni_scoped.h"
#include "log/logger.h"

namespace vandrel::natives {
namespace {

constexpr char kRequestLinePrefix[] = "请求参数 : ";

}  // namespace

jstring invokeJob(JNIEnv* env, jobject, jobject, jstring key, jstring request) {
  return Guarded(
      env, "invokeJob",
      [&] {
        const UtfChars key_bytes(env, key);
        if (!UsableKeyText(key_bytes)) return EmptyJavaString(env);

        // Standard UTF-8, so a character beyond U+FFFF stays one character.
        Json::Value value = ToolKit::ToJsonObject(ToolKit::JString2String(env, request));
        const DismantleOnExit dismantle(value);  // as deep as the request
        if (!value.isNull() && !value.isObject()) {
          ReportNativeFailure(env, "invokeJob", "request is not a JSON object");
          return EmptyJavaString(env);
        }
        ReplaceJson(value["common"], CommMap::GetInstance()->Snapshot());

        const std::string json = ToolKit::ToJsonString(value);
        if (Logger::is_debug) Logger::D(env, kRequestLinePrefix + json);
        const HeapText sealed(AesUtils::Encrypt(json.c_str(), key_bytes.bytes()));
        if (!sealed) return EmptyJavaString(env);
        return ToolKit::GetJString(env, sealed.get());
      },
      [&] { return EmptyJavaString(env); });
}

jstring parseJob(JNIEnv* env, jobject, jobject, jstring key, jstring sealed) {
  return Guarded(
      env, "parseJob",
      [&] {
        const UtfChars key_bytes(env, key);
        if (!UsableKeyText(key_bytes)) return EmptyJavaString(env);
        const UtfChars sealed_bytes(env, sealed);
        if (!sealed_bytes) return EmptyJavaString(env);

        const HeapText plain(AesUtils::Decrypt(sealed_bytes.c_str(), key_bytes.bytes()));
        if (!plain) return EmptyJavaString(env);
        if (Logger::is_debug) Logger::D(env, plain.get());
        return ToolKit::GetJString(env, plain.get());
      },
      [&] { return EmptyJavaString(env); });
}

}  // namespace vandrel::natives
