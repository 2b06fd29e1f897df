// CommMapHooks: the common map as other native code in the process sees it.
#include <json/json.h>

#include <mutex>
#include <string>

#include "common/comm_map.h"
#include "hooks.h"
#include "host/tool_kit.h"

namespace {

jlong Address(JNIEnv*, jclass) { return reinterpret_cast<jlong>(CommMap::GetInstance()); }

jboolean IsNull(JNIEnv*, jclass) {
  const CommMap& map = *CommMap::GetInstance();
  const std::lock_guard<std::mutex> lock(CommMap::Mutex());
  return map.isNull() ? JNI_TRUE : JNI_FALSE;
}

// An integer member, as the start-up collection writes "os" or "network".
void SetInteger(JNIEnv* env, jclass, jstring key, jint value) {
  const std::string name = ToolKit::JString2String(env, key);
  CommMap& map = *CommMap::GetInstance();
  const std::lock_guard<std::mutex> lock(CommMap::Mutex());
  map[name] = value;
}

// Replaces the whole map with the value read from the text.
void Assign(JNIEnv* env, jclass, jstring json) {
  const Json::Value value = ToolKit::ToJsonObject(ToolKit::JString2String(env, json));
  CommMap& map = *CommMap::GetInstance();
  const std::lock_guard<std::mutex> lock(CommMap::Mutex());
  map = value;
}

const hooks::HookTable kCommMapHooks{
    "cn/qbex/vandrel/testhost/CommMapHooks",
    {
        hooks::Row("address", "()J", Address),
        hooks::Row("isNull", "()Z", IsNull),
        hooks::Row("setInteger", "(Ljava/lang/String;I)V", SetInteger),
        hooks::Row("assign", "(Ljava/lang/String;)V", Assign),
    }};

}  // namespace
