#include <memory>
#include <sstream>
#include <string>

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

std::string ToolKit::ToJsonString(const Json::Value& value) {
  static const Json::StreamWriterBuilder builder = CompactWriterBuilder();
  const std::unique_ptr<Json::StreamWriter> writer(builder.newStreamWriter());
  std::ostringstream out;
  writer->write(value, &out);
  return out.str();
}

Json::Value ToolKit::ToJsonObject(const std::string& text) {
  static const Json::CharReaderBuilder builder = LenientReaderBuilder();
  const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value result;
  // A failed read keeps what it built so far; its messages are not wanted.
  reader->parse(text.data(), text.data() + text.size(), &result, nullptr);
  return result;
}
