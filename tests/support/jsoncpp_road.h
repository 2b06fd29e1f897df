// The jsoncpp road, the oracle of the request road: what invokeJob made of
// every request text before the road, and still makes of what the road
// leaves to it (jsoncpp's lenient reader as ToolKit::ToJsonObject sets it
// up, "common" set on a null or object result, jsoncpp's compact writer).
#ifndef VANDREL_TESTS_JSONTEXT_JSONCPP_ROAD_H
#define VANDREL_TESTS_JSONTEXT_JSONCPP_ROAD_H

#include <json/json.h>

#include <cstring>
#include <string>

#include "jsoncpp_writer.h"
#include "jsontext/jsoncpp_limits.h"
#include "jsontext/lenient_json_reader.h"
#include "printable.h"

namespace vandrel::test_support {

struct JsoncppRoad {
  enum Outcome {
    kWritten,     // `text` is the request with "common"
    kStackLimit,  // the reader threw "Exceeded stackLimit in readValue()"
    kNotObject,   // read to a value that cannot take "common"
    kOtherError,  // the reader threw anything else
  };
  Outcome outcome = kOtherError;
  Json::Value read;  // what the reader built (kWritten, kNotObject)
  std::string text;
};

inline JsoncppRoad RunJsoncppRoad(const std::string& request, const Json::Value& common) {
  JsoncppRoad road;
  try {
    road.read = vandrel::ReadLenientJson(request);
  } catch (const Json::RuntimeError& error) {
    road.outcome = std::strcmp(error.what(), vandrel::jsoncpp::kTooDeepMessage) == 0
                       ? JsoncppRoad::kStackLimit
                       : JsoncppRoad::kOtherError;
    return road;
  }
  if (!road.read.isNull() && !road.read.isObject()) {
    road.outcome = JsoncppRoad::kNotObject;
    return road;
  }
  Json::Value with_common = road.read;
  with_common["common"] = common;
  road.text = JsoncppCompactText(with_common);
  road.outcome = JsoncppRoad::kWritten;
  return road;
}

}  // namespace vandrel::test_support

#endif  // VANDREL_TESTS_JSONTEXT_JSONCPP_ROAD_H
