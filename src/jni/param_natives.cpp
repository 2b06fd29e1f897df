// setParam, getParam and getComm: single parameters of the common map and
// the whole map as JSON text.
#include <json/json.h>

#include <mutex>
#include <string>

#include "common/comm_map.h"
#include "host/json_tree.h"
#include "host/tool_kit.h"
#include "jni/native_guard.h"
#include "jni/natives.h"
#include "jnisupport/java_text.h"

namespace vandrel::natives {
namespace {

constexpr char kDeviceIdKey[] = "device_id";

// The text form of a map member: a string's bytes, an integer's digits, ""
// for null (the map holds nothing else).
std::string MemberText(const Json::Value& member) {
  if (member.isString()) return member.asString();
  if (member.isIntegral()) return member.asString();
  return {};
}

}  // namespace

void setParam(JNIEnv* env, jobject, jstring key, jstring value) {
  Guarded(
      env, "setParam",
      [&] {
        const std::string key_text = ToolKit::JString2String(env, key);
        const std::string value_text = ToolKit::JString2String(env, value);
        CommMap& map = *CommMap::GetInstance();
        const std::lock_guard<std::mutex> lock(CommMap::Mutex());
        if (key_text == kDeviceIdKey) {
          // Whether the host's device identifier is the collected Android ID,
          // recorded once, now.
          const bool same = MemberText(map["android_id"]) == value_text;
          ReplaceJson(map["id_type"], same ? 1 : 0);
        }
        // What native code had put there may be deep.
        ReplaceJson(map[key_text], value_text);
      },
      [] {});
}

jstring getParam(JNIEnv* env, jobject, jstring key) {
  return Guarded(
      env, "getParam",
      [&] {
        const std::string key_text = ToolKit::JString2String(env, key);
        std::string text;
        {
          CommMap& map = *CommMap::GetInstance();
          const std::lock_guard<std::mutex> lock(CommMap::Mutex());
          text = MemberText(map[key_text]);  // a missing key stays, as null
        }
        // Decoded as standard UTF-8, so characters beyond U+FFFF come back whole.
        return NewJavaString(env, text.data(), text.size()).Release();
      },
      [&] { return EmptyJavaString(env); });
}

jstring getComm(JNIEnv* env, jobject, jobject) {
  return Guarded(
      env, "getComm",
      [&] {
        Json::Value result;
        const DismantleOnExit dismantle(result);  // the map may be deep
        result["common"] = CommMap::GetInstance()->Snapshot();
        return ToolKit::GetJString(env, ToolKit::ToJsonString(result).c_str());
      },
      [&] { return EmptyJavaString(env); });
}

}  // namespace vandrel::natives
