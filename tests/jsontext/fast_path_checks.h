// The two strict-JSON fast paths, each run on a text and held to jsoncpp's
// road, the oracle of both:
//   - the strict reader (ReadStrictJson): what it reads is jsoncpp's value
//     node by node (types, scalars, members, offsets), what it calls too
//     deep is where jsoncpp throws its stackLimit error, and whatever it
//     gives, ToolKit::ToJsonObject gives what jsoncpp gives;
//   - the request writer (WriteCompactRequest): where it writes, the bytes
//     of the jsoncpp road (tests/jsontext/jsoncpp_road.h), where it says too
//     deep, jsoncpp's stackLimit error.
// Each returns what the fast path said, for the caller to compare with what
// the row expects of it.
#ifndef VANDREL_TESTS_JSONTEXT_FAST_PATH_CHECKS_H
#define VANDREL_TESTS_JSONTEXT_FAST_PATH_CHECKS_H

#include <json/json.h>

#include <gtest/gtest.h>

#include <string>

#include "host/tool_kit.h"
#include "jsoncpp_road.h"
#include "jsontext/compact_json.h"
#include "jsontext/compact_request.h"
#include "jsontext/json_tree.h"
#include "jsontext/jsoncpp_limits.h"
#include "jsontext/lenient_json_reader.h"
#include "jsontext/strict_json_reader.h"
#include "printable.h"
#include "same_json.h"

namespace vandrel::test_support {

inline const char* ResultName(StrictJson result) {
  switch (result) {
    case StrictJson::kRead:
      return "read";
    case StrictJson::kTooDeep:
      return "too deep";
    case StrictJson::kLeftToJsoncpp:
      return "left to jsoncpp";
  }
  return "?";
}

inline const char* ResultName(CompactRequest result) {
  switch (result) {
    case CompactRequest::kWritten:
      return "written";
    case CompactRequest::kTooDeep:
      return "too deep";
    case CompactRequest::kLeftToJsoncpp:
      return "left to jsoncpp";
  }
  return "?";
}

// What jsoncpp's road makes of a text: its value, or the message it threw.
struct JsoncppRead {
  Json::Value value;
  std::string thrown;
};

inline JsoncppRead ReadByJsoncpp(const std::string& text) {
  JsoncppRead read;
  try {
    read.value = ReadLenientJson(text);
  } catch (const Json::RuntimeError& error) {
    read.thrown = error.what();
  }
  return read;
}

// The strict reader on `text`, checked against jsoncpp.
inline StrictJson StrictReadAsJsoncpp(const std::string& text) {
  Json::Value value;
  const StrictJson result = ReadStrictJson(text, &value);
  const DismantleOnExit dismantle(value);
  JsoncppRead jsoncpp = ReadByJsoncpp(text);
  const DismantleOnExit dismantle_jsoncpp(jsoncpp.value);
  switch (result) {
    case StrictJson::kRead:
      EXPECT_EQ(jsoncpp.thrown, "");
      EXPECT_EQ(JsonDifference(value, jsoncpp.value), "");
      EXPECT_TRUE(value == jsoncpp.value);
      EXPECT_EQ(ToolKit::ToJsonString(value), ToolKit::ToJsonString(jsoncpp.value));
      break;
    case StrictJson::kTooDeep:
      EXPECT_EQ(jsoncpp.thrown, jsoncpp::kTooDeepMessage);
      EXPECT_TRUE(value.isNull());
      break;
    case StrictJson::kLeftToJsoncpp:
      EXPECT_TRUE(value.isNull());
      break;
  }
  // ToolKit::ToJsonObject gives the same, whichever reader read it.
  try {
    Json::Value given = ToolKit::ToJsonObject(text);
    const DismantleOnExit dismantle_given(given);
    EXPECT_EQ(jsoncpp.thrown, "");
    EXPECT_EQ(JsonDifference(given, jsoncpp.value), "");
  } catch (const Json::RuntimeError& error) {
    EXPECT_EQ(error.what(), jsoncpp.thrown);
  }
  return result;
}

// The request writer on `text` with one value of "common", checked against
// the jsoncpp road.
inline CompactRequest RequestWriteAsJsoncpp(const std::string& text, const Json::Value& common) {
  const JsoncppRoad oracle = RunJsoncppRoad(text, common);
  std::string out;
  const CompactRequest result = WriteCompactRequest(text, CompactJson(common), &out);
  if (result == CompactRequest::kWritten) {
    EXPECT_EQ(oracle.outcome, JsoncppRoad::kWritten) << Printable(text);
    EXPECT_EQ(Printable(out, 4000), Printable(oracle.text, 4000)) << Printable(text);
  } else if (result == CompactRequest::kTooDeep) {
    EXPECT_EQ(oracle.outcome, JsoncppRoad::kStackLimit) << Printable(text);
  }
  return result;
}

}  // namespace vandrel::test_support

#endif  // VANDREL_TESTS_JSONTEXT_FAST_PATH_CHECKS_H
