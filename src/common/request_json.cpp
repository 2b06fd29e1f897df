#include "common/request_json.h"

#include <json/json.h>

#include <cstddef>
#include <cstring>
#include <string_view>

#include "common/comm_map.h"
#include "common/common_text.h"
#include "host/tool_kit.h"
#include "jsontext/json_tree.h"
#include "jsontext/jsoncpp_limits.h"
#include "jsontext/text_buffer.h"
#include "jsontext/thread_scratch.h"

namespace vandrel {
namespace {

// A thread keeps the buffer of the map's text unless native code made the
// map huge.
constexpr size_t kKeptCommonText = 64 * 1024;

// The thread's buffer of the map's text, apart from the writers' own.
struct CommonText;

// The compact request writer with the map's text (the fast path):
// kLeftToJsoncpp leaves the request to the jsoncpp path.
CompactRequest WriteCompactRequestWithMap(std::string_view request, ResultText* out,
                                          ResultCapacity capacity) {
  TextBuffer& common = ThreadScratch<TextBuffer, CommonText>();
  const ScratchUse<TextBuffer> use(common, kKeptCommonText);
  AppendCommonText(&common);
  return WriteCompactRequest(request, std::string_view(common.data(), common.size()), out,
                             capacity);
}

}  // namespace

RequestJson WriteRequestJson(std::string_view request, std::string* out, ResultCapacity capacity) {
  StringResult result(out);
  return WriteRequestJson(request, &result, capacity);
}

RequestJson WriteRequestJson(std::string_view request, ResultText* out, ResultCapacity capacity) {
  switch (WriteCompactRequestWithMap(request, out, capacity)) {
    case CompactRequest::kWritten:
      return RequestJson::kWritten;
    case CompactRequest::kTooDeep:
      throw Json::RuntimeError(jsoncpp::kTooDeepMessage);
    case CompactRequest::kLeftToJsoncpp:
      break;
  }
  Json::Value value = ToolKit::ToJsonObject(std::string(request));
  const DismantleOnExit dismantle(value);  // as deep as the request
  if (!value.isNull() && !value.isObject()) return RequestJson::kNotAnObject;
  // A "common" the request had, of any type, is replaced whole.
  ReplaceJson(value["common"], CommMap::GetInstance()->Snapshot());
  const std::string text = ToolKit::ToJsonString(value);
  char* o = out->Resize(text.size(), capacity != nullptr ? capacity(text.size()) : text.size());
  if (!text.empty()) std::memcpy(o, text.data(), text.size());
  return RequestJson::kWritten;
}

}  // namespace vandrel
