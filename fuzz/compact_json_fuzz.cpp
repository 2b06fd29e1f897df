// The compact value writer (ToolKit::ToJsonString's) against jsoncpp's own
// writer, on whatever value the lenient reader makes of any bytes (partial
// reads, comments, ill-formed UTF-8 in keys and strings, reals of every
// size), alone and with "common" set.
#include <json/json.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "host/tool_kit.h"
#include "jsoncpp_writer.h"
#include "jsontext/compact_json.h"

using vandrel::test_support::JsoncppCompactText;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Json::Value value;
  try {
    value = ToolKit::ToJsonObject(std::string(reinterpret_cast<const char*>(data), size));
  } catch (const Json::RuntimeError&) {
    return 0;  // nested deeper than the reader's limit
  }
  FUZZ_CHECK(vandrel::CompactJson(value) == JsoncppCompactText(value),
             "the value's text is jsoncpp's");
  if (value.isNull() || value.isObject()) {
    Json::Value common;  // replaces a "common" of any type, as invokeJob does
    common["os"] = 1;
    value["common"] = common;
    FUZZ_CHECK(vandrel::CompactJson(value) == JsoncppCompactText(value), "and with \"common\" set");
  }
  return 0;
}
