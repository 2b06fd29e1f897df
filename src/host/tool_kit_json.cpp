// ToolKit: compact JSON text, and reading it (strict JSON first, then jsoncpp's lenient reader).
#include <string>

#include "host/tool_kit.h"
#include "jsontext/compact_json.h"
#include "jsontext/json_tree.h"
#include "jsontext/jsoncpp_limits.h"
#include "jsontext/lenient_json_reader.h"
#include "jsontext/strict_json_reader.h"

// jsoncpp's writer with indentation "" and comments off (comments are never
// written back: text with them is no longer JSON, and with no line breaks a
// line comment would swallow what follows it) defines these bytes; the
// compact writer gives them without recursion, so writing needs no stack
// per level, and the tests and the compact_json fuzz target hold it to
// jsoncpp's.
std::string ToolKit::ToJsonString(const Json::Value& value) { return vandrel::CompactJson(value); }

// Strict JSON, which is nearly every text a game sends, is read without
// recursion; jsoncpp reads the rest and defines the leniency.
Json::Value ToolKit::ToJsonObject(const std::string& text) {
  Json::Value result;
  switch (vandrel::ReadStrictJson(text, &result)) {
    case vandrel::StrictJson::kRead:
      return result;
    case vandrel::StrictJson::kTooDeep:
      Json::throwRuntimeError(vandrel::jsoncpp::kTooDeepMessage);  // jsoncpp's own refusal
    case vandrel::StrictJson::kLeftToJsoncpp:
      break;
  }
  return vandrel::ReadLenientJson(text);
}

void ToolKit::DismantleJson(Json::Value& value) noexcept { vandrel::DismantleJson(value); }
