// setParam, getParam and getComm: single parameters of the common map and
// the whole map as JSON text.
#include <json/json.h>

#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "common/comm_map.h"
#include "common/common_text.h"
#include "jsontext/json_tree.h"
#include "jni/native_guard.h"
#include "jni/natives.h"
#include "jnisupport/java_text.h"
#include "jsontext/text_buffer.h"

namespace vandrel::natives {
namespace {

constexpr char kDeviceIdKey[] = "device_id";
constexpr char kCommonHead[] = "{\"common\":";

// The text form of a map member: a string's bytes, an integer's digits, ""
// for null (the map holds nothing else).
std::string MemberText(const Json::Value& member) {
  if (member.isString()) return member.asString();
  if (member.isIntegral()) return member.asString();
  return {};
}

}  // namespace

void setParam(JNIEnv* env, jclass, jstring key, jstring value) {
  constexpr char kNative[] = "setParam";
  Guarded(
      env, kNative,
      [&] {
        // Either text missing stores nothing: never a part of what was set.
        const std::optional<std::string> key_text = JavaStringUtf8(env, key);
        if (!key_text)
          return ReportNativeFailure(env, kNative, "key not converted (out of memory)");
        const std::optional<std::string> value_text = JavaStringUtf8(env, value);
        if (!value_text) {
          return ReportNativeFailure(env, kNative, "value not converted (out of memory)");
        }
        // The value's copy is made before the map is touched: the large
        // allocation that can fail leaves the map as it was.
        Json::Value member(*value_text);
        CommMap& map = *CommMap::GetInstance();
        const std::lock_guard<std::mutex> lock(CommMap::Mutex());
        if (*key_text == kDeviceIdKey) {
          // Whether the host's device identifier is the collected Android ID,
          // recorded once, now.
          const bool same = MemberText(map["android_id"]) == *value_text;
          ReplaceJson(map["id_type"], same ? 1 : 0);
        }
        // Moved in, not copied; what native code had put there may be deep.
        ReplaceJson(map[*key_text], std::move(member));
      },
      [] {});
}

jstring getParam(JNIEnv* env, jclass, jstring key) {
  constexpr char kNative[] = "getParam";
  return Guarded(
      env, kNative,
      [&] {
        const std::optional<std::string> key_text = JavaStringUtf8(env, key);
        if (!key_text) return Refuse(env, kNative, "key not converted (out of memory)");
        std::string text;
        {
          CommMap& map = *CommMap::GetInstance();
          const std::lock_guard<std::mutex> lock(CommMap::Mutex());
          text = MemberText(map[*key_text]);  // a missing key stays, as null
        }
        // Decoded as standard UTF-8, so characters beyond U+FFFF come back whole.
        return Returned(env, kNative, NewJavaString(env, text));
      },
      [&] { return EmptyJavaString(env); });
}

jstring getComm(JNIEnv* env, jclass, jobject) {
  constexpr char kNative[] = "getComm";
  return Guarded(
      env, kNative,
      [&] {
        // {"common":<the map>}, the map's text written straight from it.
        TextBuffer text;
        text.Append(kCommonHead, sizeof kCommonHead - 1);
        AppendCommonText(&text);
        text.Put('}');
        text.Put('\0');
        return Returned(env, kNative, NewJavaString(env, text.data()));
      },
      [&] { return EmptyJavaString(env); });
}

}  // namespace vandrel::natives
