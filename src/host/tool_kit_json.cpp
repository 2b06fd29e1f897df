// ToolKit: compact JSON text and the lenient reader.
#include <memory>
#include <sstream>
#include <string>

#include "host/json_stack.h"
#include "host/json_tree.h"
#include "host/lenient_json_reader.h"
#include "host/strict_json_reader.h"
#include "host/tool_kit.h"

namespace {

Json::StreamWriterBuilder CompactWriterBuilder() {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  // Comments are never written back: text with them is no longer JSON, and
  // with no line breaks a line comment would swallow what follows it.
  builder["commentStyle"] = "None";
  return builder;
}

}  // namespace

// Each thread keeps one writer and one output stream: making them costs
// about as much as writing a small request. Neither keeps anything of one
// call for the next.
std::string ToolKit::ToJsonString(const Json::Value& value) {
  vandrel::RequireStackToWrite(value);  // the writer recurses once per level
  static const Json::StreamWriterBuilder builder = CompactWriterBuilder();
  thread_local const std::unique_ptr<Json::StreamWriter> writer(builder.newStreamWriter());
  thread_local std::ostringstream out;
  out.str(std::string());
  out.clear();
  writer->write(value, &out);
  std::string text = out.str();
  out.str(std::string());  // a large text's buffer is not kept
  return text;
}

// Strict JSON, which is nearly every text a game sends, is read without
// recursion; jsoncpp reads the rest and defines the leniency.
Json::Value ToolKit::ToJsonObject(const std::string& text) {
  Json::Value result;
  switch (vandrel::ReadStrictJson(text, &result)) {
    case vandrel::StrictJson::kRead:
      return result;
    case vandrel::StrictJson::kTooDeep:
      Json::throwRuntimeError("Exceeded stackLimit in readValue().");  // jsoncpp's own refusal
    case vandrel::StrictJson::kNotCertain:
      break;
  }
  return vandrel::ReadLenientJson(text);
}

void ToolKit::DismantleJson(Json::Value& value) noexcept { vandrel::DismantleJson(value); }
