// ToolKit: compact JSON text and the lenient reader.
#include <memory>
#include <sstream>
#include <string>

#include "host/json_stack.h"
#include "host/json_tree.h"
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

Json::CharReaderBuilder LenientReaderBuilder() {
  Json::CharReaderBuilder builder;  // comments, trailing commas, any root
  builder["collectComments"] = false;
  return builder;
}

}  // namespace

// Each thread keeps one writer, one reader and one output stream: making
// them costs about as much as writing or reading a small request. Neither
// keeps anything of one call for the next.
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
