#include "common/request_json.h"

#include <json/json.h>

#include <cstddef>
#include <string_view>

#include "common/comm_map.h"
#include "common/common_text.h"
#include "jsontext/json_tree.h"
#include "host/tool_kit.h"
#include "jsontext/text_buffer.h"

namespace vandrel {
namespace {

// jsoncpp's own message for a text past its reader's depth limit.
constexpr char kReaderLimit[] = "Exceeded stackLimit in readValue().";

// A thread keeps the buffer of the map's text unless native code made the
// map huge.
constexpr size_t kKeptCommonText = 64 * 1024;

// The thread's buffer of the map's text, reached through one call (in a
// shared library each use of a thread_local's address the compiler
// recomputes is a call of __tls_get_addr).
__attribute__((noinline)) TextBuffer& ThreadCommonText() {
  thread_local TextBuffer text;
  return text;
}

// The request road, with the map's text: kNotCertain leaves the request to
// the jsoncpp road.
CompactRequest WriteOnRoad(const std::string& request, std::string* out, ResultCapacity capacity) {
  TextBuffer& common = ThreadCommonText();
  common.clear();
  struct Trim {
    TextBuffer& common;
    ~Trim() {
      if (common.capacity() > kKeptCommonText) common.Release();
    }
  } trim{common};
  AppendCommonText(&common);
  return WriteCompactRequest(request, std::string_view(common.data(), common.size()), out, capacity);
}

}  // namespace

RequestJson WriteRequestJson(const std::string& request, std::string* out, ResultCapacity capacity) {
  switch (WriteOnRoad(request, out, capacity)) {
    case CompactRequest::kWritten:
      return RequestJson::kWritten;
    case CompactRequest::kTooDeep:
      throw Json::RuntimeError(kReaderLimit);
    case CompactRequest::kNotCertain:
      break;
  }
  Json::Value value = ToolKit::ToJsonObject(request);
  const DismantleOnExit dismantle(value);  // as deep as the request
  if (!value.isNull() && !value.isObject()) return RequestJson::kNotAnObject;
  // A "common" the request had, of any type, is replaced whole.
  ReplaceJson(value["common"], CommMap::GetInstance()->Snapshot());
  *out = ToolKit::ToJsonString(value);
  return RequestJson::kWritten;
}

}  // namespace vandrel
