// The request road against the jsoncpp road, from any bytes: where the road
// writes, its bytes are jsoncpp's; where it says too deep, jsoncpp's reader
// throws its stackLimit error. What jsoncpp writes is strict JSON, so the
// road must take that text in turn, and write what the jsoncpp road writes
// of it. The value of "common" is chosen by the input's length, so every
// seed stays a plain request text.
#include <json/json.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "host/tool_kit.h"
#include "jsoncpp_writer.h"
#include "jsontext/compact_json.h"
#include "jsontext/compact_request.h"
#include "jsontext/jsoncpp_limits.h"
#include "jsontext/lenient_json_reader.h"

namespace {

enum class Jsoncpp { kWritten, kStackLimit, kRefused };

Jsoncpp JsoncppRoad(const std::string& request, const Json::Value& common, std::string* text) {
  Json::Value value;
  try {
    value = vandrel::ReadLenientJson(request);
  } catch (const Json::RuntimeError& error) {
    FUZZ_CHECK(std::strcmp(error.what(), vandrel::jsoncpp::kTooDeepMessage) == 0,
               "the reader throws only its stackLimit error");
    return Jsoncpp::kStackLimit;
  }
  if (!value.isNull() && !value.isObject()) return Jsoncpp::kRefused;
  value["common"] = common;
  *text = vandrel::test_support::JsoncppCompactText(value);
  return Jsoncpp::kWritten;
}

std::vector<Json::Value> MakeCommons() {
  std::vector<Json::Value> commons(3);  // the first stays null
  commons[1]["game_name"] = "\xE6\xB8\xB8\xE6\x88\x8F \"demo\"\n";
  commons[1]["network"] = 4;
  commons[1]["os"] = 1;
  commons[1]["aid"] = "";
  commons[1]["device_id"] = "\xF0\x9F\x98\x80";
  commons[1]["never_set"];
  commons[2]["a"][0] = std::numeric_limits<Json::Int64>::min();
  commons[2]["a"][2] = 0.1;
  commons[2]["common"] = std::string("\x00\x7f\xC3", 3);
  return commons;
}

const std::vector<Json::Value>& Commons() {
  static const std::vector<Json::Value> commons = MakeCommons();
  return commons;
}

const std::vector<std::string>& CommonTexts() {
  static const std::vector<std::string> texts = [] {
    std::vector<std::string> made;
    for (const Json::Value& common : Commons()) made.push_back(vandrel::CompactJson(common));
    return made;
  }();
  return texts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string request(reinterpret_cast<const char*>(data), size);
  const size_t which = size % Commons().size();
  const Json::Value& common = Commons()[which];
  const std::string& common_text = CommonTexts()[which];

  std::string expected;
  const Jsoncpp jsoncpp = JsoncppRoad(request, common, &expected);
  std::string written;
  const vandrel::CompactRequest road = vandrel::WriteCompactRequest(request, common_text, &written);
  if (road == vandrel::CompactRequest::kWritten) {
    FUZZ_CHECK(jsoncpp == Jsoncpp::kWritten, "the road writes only where jsoncpp writes");
    FUZZ_CHECK(written == expected, "the road writes jsoncpp's bytes");
  } else if (road == vandrel::CompactRequest::kTooDeep) {
    FUZZ_CHECK(jsoncpp == Jsoncpp::kStackLimit,
               "too deep only where jsoncpp throws its stackLimit error");
  }
  if (jsoncpp != Jsoncpp::kWritten) return 0;

  std::string again;
  const Jsoncpp jsoncpp_again = JsoncppRoad(expected, common, &again);
  FUZZ_CHECK(jsoncpp_again == Jsoncpp::kWritten, "jsoncpp reads back what it wrote");
  std::string road_again;
  FUZZ_CHECK(vandrel::WriteCompactRequest(expected, common_text, &road_again) ==
                 vandrel::CompactRequest::kWritten,
             "the road takes the strict JSON jsoncpp wrote");
  FUZZ_CHECK(road_again == again, "and writes jsoncpp's bytes of it");
  return 0;
}
