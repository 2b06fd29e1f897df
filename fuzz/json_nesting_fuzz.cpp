// The depth pre-scan never finds fewer levels than the lenient reader opens:
// allowed the scanned levels plus the innermost value, jsoncpp's reader
// (ToolKit's settings) never reaches its limit on any bytes.
#include <json/json.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "fuzz_check.h"
#include "jsontext/json_nesting.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const vandrel::JsonNesting nesting = vandrel::TextNesting(text, vandrel::LevelCosts{1, 1});
  FUZZ_CHECK(nesting.levels <= size, "no more levels than bytes");
  FUZZ_CHECK(nesting.stack <= nesting.levels && nesting.stack <= vandrel::jsoncpp::kMaxDepth,
             "the stack counts each level once, up to the reader's limit");

  Json::CharReaderBuilder builder;
  builder["collectComments"] = false;
  builder["stackLimit"] = static_cast<Json::UInt>(nesting.levels + 1);
  const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value value;
  bool within = true;
  try {
    reader->parse(text.data(), text.data() + text.size(), &value, nullptr);
  } catch (const Json::RuntimeError& error) {
    std::fprintf(stderr, "scanned %zu levels; the reader: %s\n", nesting.levels, error.what());
    within = false;
  }
  FUZZ_CHECK(within, "the reader opens no more levels than the scan found");
  return 0;
}
