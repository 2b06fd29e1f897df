// ToolKit: compact JSON text and the lenient reader.
#include <memory>
#include <string>

#include "host/json_stack.h"
#include "host/json_tree.h"
#include "host/tool_kit.h"
#include "jsontext/compact_json.h"

namespace {

Json::CharReaderBuilder LenientReaderBuilder() {
  Json::CharReaderBuilder builder;  // comments, trailing commas, any root
  builder["collectComments"] = false;
  return builder;
}

}  // namespace

// jsoncpp's writer with indentation "" and comments off (comments are never
// written back: text with them is no longer JSON, and with no line breaks a
// line comment would swallow what follows it) defines these bytes; the
// compact writer gives them without recursion, so writing needs no stack
// per level, and the tests and the compact_json fuzz target hold it to
// jsoncpp's.
std::string ToolKit::ToJsonString(const Json::Value& value) { return vandrel::CompactJson(value); }

// Each thread keeps one reader: making it costs about as much as reading a
// small request. It keeps nothing of one call for the next.
Json::Value ToolKit::ToJsonObject(const std::string& text) {
  vandrel::RequireStackToRead(text);  // the reader recurses once per level
  static const Json::CharReaderBuilder builder = LenientReaderBuilder();
  thread_local std::unique_ptr<Json::CharReader> reader;
  if (!reader) reader.reset(builder.newCharReader());
  Json::Value result;
  try {
    // A failed read keeps what it built so far; its messages are not wanted.
    reader->parse(text.data(), text.data() + text.size(), &result, nullptr);
  } catch (...) {
    reader.reset();  // stopped half-way (too deep): the next read starts afresh
    vandrel::DismantleJson(result);  // up to 1000 levels read before the refusal
    throw;
  }
  return result;
}

void ToolKit::DismantleJson(Json::Value& value) noexcept { vandrel::DismantleJson(value); }
