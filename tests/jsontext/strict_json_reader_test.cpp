// ToolKit's strict reader case by case, jsoncpp's lenient reader (its road,
// jsontext/lenient_json_reader.h) the oracle of every row (fast_path_checks.h):
// what it reads is jsoncpp's value node by node (types, scalars, members,
// offsets), what it calls too deep is where jsoncpp throws its stackLimit
// error, and what it leaves is read by jsoncpp through ToolKit::ToJsonObject.
// The grammar it shares with the request writer is one table of
// strict_grammar_test.cpp, run over both; here, what only a tree shows and
// the rows of depth. Then depth:
// no machine stack per level, and deep texts read, refused and taken apart
// on small stacks (a failed allocation at every step is
// strict_json_memory_test.cpp's).
#include "jsontext/strict_json_reader.h"

#include <json/json.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "fast_path_checks.h"
#include "host/tool_kit.h"
#include "jsontext/json_tree.h"
#include "jsontext/jsoncpp_limits.h"
#include "jsontext/lenient_json_reader.h"
#include "nested_json.h"
#include "row_name.h"
#include "same_json.h"
#include "stack_probe.h"

namespace {

using namespace std::string_literals;
using vandrel::StrictJson;
using vandrel::test_support::JsonDifference;
using vandrel::test_support::NestedText;
using vandrel::test_support::RunOnStack;
using vandrel::test_support::Shape;
using vandrel::test_support::ShapeName;
using vandrel::test_support::StackUsedBy;

constexpr const char* kStackLimit = vandrel::jsoncpp::kTooDeepMessage;
constexpr std::size_t kKiB = 1024;
constexpr Shape kShapes[] = {Shape::kArrays, Shape::kObjects, Shape::kMixed};

using vandrel::test_support::ResultName;

// Checks the strict reader's result on `text` against jsoncpp; returns it.
StrictJson ExpectAsJsoncpp(const std::string& text) {
  return vandrel::test_support::StrictReadAsJsoncpp(text);
}

// --- Case by case ---

struct ReadCase {
  const char* name;
  std::string text;
  StrictJson result;
};

class StrictReadTest : public vandrel::test_support::RowTest<ReadCase> {};

TEST_P(StrictReadTest, ReadsAsJsoncppOrLeavesItToJsoncpp) {
  EXPECT_STREQ(ResultName(ExpectAsJsoncpp(GetParam().text)), ResultName(GetParam().result));
}

std::string Repeat(const std::string& piece, std::size_t times) {
  std::string text;
  for (std::size_t i = 0; i < times; ++i) text += piece;
  return text;
}

constexpr StrictJson kRead = StrictJson::kRead;
constexpr StrictJson kTooDeep = StrictJson::kTooDeep;
constexpr StrictJson kLeftToJsoncpp = StrictJson::kLeftToJsoncpp;

// What only a tree shows: which of equal keys stays, what gives way to it
// (dismantled without recursion), and the members' order in the tree. The
// grammar both fast paths share is strict_grammar_test.cpp's.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Strict, StrictReadTest,
    testing::Values(
        ReadCase{"DuplicateKeysLaterWins", R"({"a":1,"b":2,"a":"x","a":[1,{"c":2}],"a":{"d":[]}})", kRead},
        ReadCase{"DuplicateContainerByScalar", R"({"a":{"b":[1,[2]]},"a":null})", kRead},
        ReadCase{"DuplicateAtEveryLevel", R"({"a":{"a":{"a":1,"a":2},"a":{"b":3}},"a":{"a":{"c":[4]}}})", kRead},
        ReadCase{"EmptyAndOrderedKeys", R"({"":0,"b":1,"a":2,"ab":3,"\u00e9":4,"B":5})", kRead}),
    vandrel::test_support::RowName());
// clang-format on

// jsoncpp throws as soon as it starts on a value inside 1000 containers,
// whatever the value would have been; up to there the text is strict.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Depth, StrictReadTest,
    testing::Values(
        ReadCase{"Arrays1000", NestedText(Shape::kArrays, 1000), kRead},
        ReadCase{"Objects1000", NestedText(Shape::kObjects, 1000), kRead},
        ReadCase{"Mixed1000", NestedText(Shape::kMixed, 1000), kRead},
        ReadCase{"Arrays1001", NestedText(Shape::kArrays, 1001), kTooDeep},
        ReadCase{"Objects1001", NestedText(Shape::kObjects, 1001), kTooDeep},
        ReadCase{"Mixed1001", NestedText(Shape::kMixed, 1001), kTooDeep},
        ReadCase{"ScalarInside1000", Repeat("[", 1000) + "1" + Repeat("]", 1000), kTooDeep},
        ReadCase{"AnythingInside1000Arrays", Repeat("[", 1000) + "x", kTooDeep},
        ReadCase{"EndInside1000Arrays", Repeat("[", 1000), kTooDeep},
        ReadCase{"MemberHeadInside1000", Repeat("{\"a\":", 999) + "{\"k\": x", kTooDeep},
        ReadCase{"NoKeyInside1000", Repeat("{\"a\":", 999) + "{ x", kLeftToJsoncpp},
        ReadCase{"NoColonInside1000", Repeat("{\"a\":", 999) + "{\"k\" x", kLeftToJsoncpp},
        ReadCase{"CommentBeforeTheLimit", "/**/" + NestedText(Shape::kArrays, 1001), kLeftToJsoncpp},
        ReadCase{"WideAt999",  // at 1000, the innermost level's members are one level too deep
                 NestedText(Shape::kMixed, 999, vandrel::test_support::TextStyle{"", true, false}), kRead},
        ReadCase{"DeepThenTrailingComma", "[" + NestedText(Shape::kObjects, 999) + ",]", kLeftToJsoncpp},
        ReadCase{"DeepMemberReplaced", "{\"a\":" + NestedText(Shape::kMixed, 999) + ",\"a\":1}", kRead}),
    vandrel::test_support::RowName());
// clang-format on

// --- Depth and the machine stack ---

class StrictStackTest : public testing::Test {
 protected:
  void SetUp() override {
    if (vandrel::test_support::UnderValgrind())
      GTEST_SKIP() << "painted stacks cannot be read under memcheck";
  }
};

// The levels are on the reader's own stack: 1000 of them, or a refusal at
// the limit, a deep member replaced, or a deep text let go, take no more
// machine stack than ten, but for what the allocator takes.
TEST_F(StrictStackTest, NoMachineStackPerLevel) {
  const auto read = [](const std::string& text) {
    Json::Value value;
    (void)vandrel::ReadStrictJson(text, &value);
    vandrel::DismantleJson(value);
  };
  // Once first, so no lazy binding of a function (a few KiB of the dynamic
  // linker's stack, once) counts against the road that calls it first.
  const auto used = [&](const std::string& text) {
    read(text);
    return StackUsedBy([&] { read(text); });
  };
  for (const Shape shape : kShapes) {
    const auto texts = [&](std::size_t depth) {
      return std::vector<std::string>{NestedText(shape, depth), NestedText(shape, depth + 1),
                                      "{\"a\":" + NestedText(shape, depth - 1) + ",\"a\":0}",
                                      "[" + NestedText(shape, depth - 1) + ",]"};
    };
    const std::vector<std::string> shallow = texts(10);
    const std::vector<std::string> deep = texts(1000);
    for (std::size_t form = 0; form < deep.size(); ++form) {
      const std::size_t at_ten = used(shallow[form]);
      const std::size_t at_thousand = used(deep[form]);
      // Less than 2 bytes a level: what varies is the allocator's own stack
      // (under the sanitizers, larger blocks take deeper paths).
      EXPECT_LE(at_thousand, at_ten + 2048) << ShapeName(shape) << " form " << form;
      if (form == 0) {
        std::printf("strict reader stack, %s: %zu B at 10 levels, %zu B at 1000\n",
                    ShapeName(shape), at_ten, at_thousand);
      }
    }
  }
}

// On a 64 KiB thread, where jsoncpp's reader holds about a hundred levels,
// ToolKit::ToJsonObject reads standard JSON 1000 deep as on a big stack,
// and refuses 1001 with jsoncpp's own refusal, not as too deep for the
// thread. A lenient text of the same depth is refused as too deep for the
// thread after the strict reader has built most of it and let it go.
TEST(StrictSmallStackTest, StandardJsonOf1000LevelsOnASmallStack) {
  for (const Shape shape : kShapes) {
    const std::string text = NestedText(shape, 1000);
    Json::Value expected = vandrel::ReadLenientJson(text);
    const vandrel::DismantleOnExit dismantle(expected);
    RunOnStack(64 * kKiB, [&] {
      Json::Value value = ToolKit::ToJsonObject(text);
      const vandrel::DismantleOnExit dismantle_value(value);
      EXPECT_EQ(JsonDifference(value, expected), "") << ShapeName(shape);
      try {
        ToolKit::ToJsonObject(NestedText(shape, 1001));
        ADD_FAILURE() << "1001 levels read";
      } catch (const JsonTooDeepError& error) {
        ADD_FAILURE() << error.what();
      } catch (const Json::RuntimeError& error) {
        EXPECT_STREQ(error.what(), kStackLimit);
      }
      const std::string lenient = "[" + NestedText(shape, 999) + ",]";
      EXPECT_THROW(ToolKit::ToJsonObject(lenient), JsonTooDeepError) << ShapeName(shape);
    });
  }
}

}  // namespace
