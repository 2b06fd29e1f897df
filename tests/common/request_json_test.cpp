// The text of the common map and the compact JSON of a request with it, as
// invokeJob and RequestKit::EncryptRequest2 make them, held to the jsoncpp
// road with jsoncpp's own writer: the same bytes, the same refusals, for
// requests the request road takes and for those it leaves to jsoncpp; on
// small stacks; and never a stale map.
#include "common/request_json.h"

#include <json/json.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <mutex>
#include <string>
#include <utility>

#include "common/comm_map.h"
#include "common/common_text.h"
#include "jsoncpp_writer.h"
#include "jsontext/json_tree.h"
#include "jsontext/jsoncpp_limits.h"
#include "jsontext/lenient_json_reader.h"
#include "nested_json.h"
#include "row_name.h"
#include "stack_probe.h"

namespace {

using vandrel::RequestJson;
using vandrel::test_support::JsoncppCompactText;
using vandrel::test_support::NestedText;
using vandrel::test_support::RunOnStack;
using vandrel::test_support::Shape;

constexpr std::size_t kKiB = 1024;

// What a road made of a request: its text, a top level that cannot take
// "common", or the message of the Json::RuntimeError it threw.
struct Outcome {
  enum Kind { kText, kNotAnObject, kThrown } kind;
  std::string text;
  bool operator==(const Outcome& other) const { return kind == other.kind && text == other.text; }
};

std::ostream& operator<<(std::ostream& out, const Outcome& outcome) {
  static const char* const kNames[] = {"text", "not an object", "thrown"};
  return out << kNames[outcome.kind] << " [" << outcome.text.substr(0, 200) << "]";
}

// The jsoncpp road: the lenient reader, a copy of the map, jsoncpp's writer.
Outcome JsoncppRoad(const std::string& request) {
  Json::Value value;
  try {
    value = vandrel::ReadLenientJson(request);
  } catch (const Json::RuntimeError& error) {
    return {Outcome::kThrown, error.what()};
  }
  if (!value.isNull() && !value.isObject()) return {Outcome::kNotAnObject, ""};
  value["common"] = CommMap::GetInstance()->Snapshot();
  Outcome outcome{Outcome::kText, JsoncppCompactText(value)};
  vandrel::DismantleJson(value);
  return outcome;
}

Outcome Library(const std::string& request) {
  try {
    std::string json;
    if (vandrel::WriteRequestJson(request, &json) == RequestJson::kNotAnObject) {
      return {Outcome::kNotAnObject, ""};
    }
    return {Outcome::kText, json};
  } catch (const Json::RuntimeError& error) {
    return {Outcome::kThrown, error.what()};
  }
}

std::string CommonText() {
  vandrel::TextBuffer text;
  vandrel::AppendCommonText(&text);
  return std::string(text.data(), text.size());
}

// Sets the map as native code would, under its mutex.
void SetMap(Json::Value value) {
  const std::lock_guard<std::mutex> lock(CommMap::Mutex());
  vandrel::ReplaceJson(*CommMap::GetInstance(), std::move(value));
}

Json::Value Profile() {
  Json::Value map(Json::objectValue);
  map["gcp_code"] = "gcp-100";
  map["game_name"] = "\xE6\xB8\xB8\xE6\x88\x8F \"demo\"\n";
  map["simulator"] = 0;
  map["aid"] = "";
  map["network"] = 4;
  map["device_id"] = "\xF0\x9F\x98\x80";
  map["never_set"];  // read while missing: null
  return map;
}

class CommonMapTest : public testing::Test {
 protected:
  void SetUp() override { SetMap(Profile()); }
  void TearDown() override { SetMap(Json::Value()); }
};

// --- The map's text ---

TEST_F(CommonMapTest, TheMapsTextIsWhatJsoncppWritesOfItsCopy) {
  for (const Json::Value& map : {Json::Value(), Json::Value(Json::objectValue), Profile()}) {
    SetMap(map);
    EXPECT_EQ(CommonText(), JsoncppCompactText(CommMap::GetInstance()->Snapshot()));
  }
  SetMap(Json::Value());
  EXPECT_EQ(CommonText(), "null");
}

// Native code changes the map through its Json::Value interface; each text
// is written from the map as it is then.
TEST_F(CommonMapTest, EveryTextSeesTheMapAsItIsNow) {
  const std::string before = Library("{}").text;
  {
    const std::lock_guard<std::mutex> lock(CommMap::Mutex());
    (*CommMap::GetInstance())["channel"] = "first";
  }
  EXPECT_EQ(Library("{}"), JsoncppRoad("{}"));
  EXPECT_NE(Library("{}").text.find("\"channel\":\"first\""), std::string::npos);
  {
    const std::lock_guard<std::mutex> lock(CommMap::Mutex());
    CommMap::GetInstance()->removeMember("channel");
  }
  EXPECT_EQ(Library("{}").text, before);
}

// --- The request's text, on either road ---

struct RequestCase {
  const char* name;
  std::string text;
};

class RequestJsonTest : public CommonMapTest,
                        public vandrel::test_support::RowParam<RequestCase> {};

TEST_P(RequestJsonTest, AgreesWithTheJsoncppRoad) {
  const std::string& request = GetParam().text;
  EXPECT_EQ(Library(request), JsoncppRoad(request));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Requests, RequestJsonTest,
    testing::Values(
        // Taken by the request road.
        RequestCase{"EmptyText", ""},
        RequestCase{"NullTop", "null"},
        RequestCase{"EmptyObject", "{}"},
        RequestCase{"KeysOnBothSidesOfCommon", R"({"zeta":1,"alpha":[true,null,1.5]})"},
        RequestCase{"CommonReplaced", R"({"common":{"os":9},"x":"y"})"},
        RequestCase{"EscapesAndCharacters", "{\"t\":\"\xE4\xB8\xAD\\n\\u0001\xF0\x9F\x98\x80\"}"},
        RequestCase{"DuplicateKeys", R"({"a":1,"a":{"b":2}})"},
        RequestCase{"StrictDepth1000", "{\"a\":" + NestedText(Shape::kMixed, 999) + "}"},
        // Left to the jsoncpp road.
        RequestCase{"Comments", "{\"a\":1 /* c */, // d\n\"b\":2}"},
        RequestCase{"TrailingCommas", R"({"a":[1,2,],})"},
        RequestCase{"ByteOrderMark", "\xEF\xBB\xBF{\"a\":1}"},
        RequestCase{"TextAfterTheValue", R"({"a":1} {"b":2})"},
        RequestCase{"CutShort", R"({"a":1,"b":[2,)"},
        RequestCase{"NotJson", "{oops"},
        RequestCase{"LeadingZero", R"({"n":01})"},
        RequestCase{"OverflowingReal", R"({"r":1e400,"s":1})"},
        RequestCase{"LenientDepth1000", NestedText(Shape::kObjects, 1000, {"", false, true})},
        RequestCase{"StrictArrayTopDepth1000", NestedText(Shape::kArrays, 1000)},
        // Tops that cannot take "common".
        RequestCase{"ArrayTop", "[1]"},
        RequestCase{"StringTop", "\"s\""},
        RequestCase{"NumberTop", "7"},
        RequestCase{"BooleanTop", "false"},
        // Past the reader's limit: its own error, on either road.
        RequestCase{"StrictObjectsDepth1001", "{\"a\":" + NestedText(Shape::kObjects, 1000) + "}"},
        RequestCase{"StrictArraysDepth1001", NestedText(Shape::kArrays, 1001)},
        RequestCase{"LenientDepth1001", NestedText(Shape::kMixed, 1001, {"", false, true})}),
    vandrel::test_support::RowName());
// clang-format on

TEST_F(CommonMapTest, TheRoadsResultHasTheRoomAskedFor) {
  const auto room = [](std::size_t size) { return 2 * size + 40; };
  std::string json;
  ASSERT_EQ(vandrel::WriteRequestJson(R"({"a":[1,2,3],"b":"x"})", &json, room),
            RequestJson::kWritten);
  EXPECT_EQ(json, JsoncppRoad(R"({"a":[1,2,3],"b":"x"})").text);
  EXPECT_GE(json.capacity(), room(json.size()));
}

// --- Small stacks ---

// Standard JSON 1000 levels deep, and a map member native code nested
// 5,000 levels deep, on stacks far too small for jsoncpp's recursion.
TEST_F(CommonMapTest, DeepRequestsAndADeepMapAreWrittenOnSmallStacks) {
  for (const Shape shape : {Shape::kArrays, Shape::kObjects, Shape::kMixed}) {
    const std::string request = "{\"a\":" + NestedText(shape, 999) + "}";
    const Outcome expected = JsoncppRoad(request);
    ASSERT_EQ(expected.kind, Outcome::kText);
    const std::string past_limit = "{\"a\":" + NestedText(shape, 1000) + "}";
    for (const std::size_t size : {64 * kKiB, 128 * kKiB}) {
      Outcome got;
      Outcome refused;
      RunOnStack(size, [&] {
        got = Library(request);
        refused = Library(past_limit);
      });
      EXPECT_EQ(got, expected) << size / kKiB << " KiB";
      EXPECT_EQ(refused, (Outcome{Outcome::kThrown, vandrel::jsoncpp::kTooDeepMessage}));
    }
  }
  Json::Value map = Profile();
  map["zz_deep"] = vandrel::test_support::NestedValue(Shape::kMixed, 5000);
  SetMap(std::move(map));
  const Outcome expected = JsoncppRoad("{\"b\":1}");
  Outcome got;
  std::string text;
  RunOnStack(64 * kKiB, [&] {
    got = Library("{\"b\":1}");
    text = CommonText();
  });
  EXPECT_EQ(got, expected);
  EXPECT_EQ(text, JsoncppCompactText(CommMap::GetInstance()->Snapshot()));
}

}  // namespace
