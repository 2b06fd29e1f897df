#include "common/common_params.h"

#include <json/json.h>

#include <mutex>
#include <utility>

#include "common/comm_map.h"
#include "common/common_text.h"
#include "jsontext/json_tree.h"

namespace vandrel {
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

void SetCommonParam(const std::string& key, const std::string& value) {
  // The value's copy is made before the map is touched: the large
  // allocation that can fail leaves the map as it was.
  Json::Value member(value);
  CommMap& map = *CommMap::GetInstance();
  const std::lock_guard<std::mutex> lock(CommMap::Mutex());
  if (key == kDeviceIdKey) {
    // Whether the host's device identifier is the collected Android ID,
    // recorded once, now.
    const bool same = MemberText(map["android_id"]) == value;
    ReplaceJson(map["id_type"], same ? 1 : 0);
  }
  // Moved in, not copied; what native code had put there may be deep.
  ReplaceJson(map[key], std::move(member));
}

std::string CommonParamText(const std::string& key) {
  CommMap& map = *CommMap::GetInstance();
  const std::lock_guard<std::mutex> lock(CommMap::Mutex());
  return MemberText(map[key]);  // a missing key stays, as null
}

void AppendCommonJson(TextBuffer* out) {
  out->Append(kCommonHead, sizeof kCommonHead - 1);
  AppendCommonText(out);
  out->Put('}');
  out->Put('\0');
}

}  // namespace vandrel
