// jsoncpp's own compact writer with the settings that define the library's
// compact JSON (StreamWriterBuilder, indentation "", comments off, emitUTF8
// off): the oracle of the compact writer, which ToolKit::ToJsonString and
// every road that writes JSON use. It recurses once per level: deep values
// are written on a big stack.
#ifndef VANDREL_TESTS_SUPPORT_JSONCPP_WRITER_H
#define VANDREL_TESTS_SUPPORT_JSONCPP_WRITER_H

#include <json/json.h>

#include <memory>
#include <sstream>
#include <string>

namespace vandrel::test_support {

inline std::string JsoncppCompactText(const Json::Value& value) {
  static const Json::StreamWriterBuilder builder = [] {
    Json::StreamWriterBuilder made;
    made["indentation"] = "";
    made["commentStyle"] = "None";
    return made;
  }();
  // One writer and one stream per thread: making them costs more than
  // writing a small value (bench/ times jsoncpp's road with this writer).
  thread_local const std::unique_ptr<Json::StreamWriter> writer(builder.newStreamWriter());
  thread_local std::ostringstream out;
  out.str(std::string());
  out.clear();
  writer->write(value, &out);
  return out.str();
}

}  // namespace vandrel::test_support

#endif  // VANDREL_TESTS_SUPPORT_JSONCPP_WRITER_H
