// ToolKit's strict reader case by case, jsoncpp's lenient reader (its road,
// jsontext/lenient_json_reader.h) the oracle of every row: what it reads is
// jsoncpp's value node by node (types, scalars, members, offsets), what it
// calls too deep is where jsoncpp throws its stackLimit error, and what it
// leaves is read by jsoncpp through ToolKit::ToJsonObject. Then depth:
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

#include "jsontext/json_tree.h"
#include "jsontext/jsoncpp_limits.h"
#include "jsontext/lenient_json_reader.h"
#include "host/tool_kit.h"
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

const char* ResultName(StrictJson result) {
  switch (result) {
    case StrictJson::kRead: return "read";
    case StrictJson::kTooDeep: return "too deep";
    case StrictJson::kNotCertain: return "not certain";
  }
  return "?";
}

// What jsoncpp's road makes of a text: its value, or the message it threw.
struct JsoncppRead {
  Json::Value value;
  std::string thrown;
};

JsoncppRead ReadByJsoncpp(const std::string& text) {
  JsoncppRead read;
  try {
    read.value = vandrel::ReadLenientJson(text);
  } catch (const Json::RuntimeError& error) {
    read.thrown = error.what();
  }
  return read;
}

// Checks the strict reader's result on `text` against jsoncpp; returns it.
StrictJson ExpectAsJsoncpp(const std::string& text) {
  Json::Value value;
  const StrictJson result = vandrel::ReadStrictJson(text, &value);
  const vandrel::DismantleOnExit dismantle(value);
  JsoncppRead jsoncpp = ReadByJsoncpp(text);
  const vandrel::DismantleOnExit dismantle_jsoncpp(jsoncpp.value);
  switch (result) {
    case StrictJson::kRead:
      EXPECT_EQ(jsoncpp.thrown, "");
      EXPECT_EQ(JsonDifference(value, jsoncpp.value), "");
      EXPECT_TRUE(value == jsoncpp.value);
      EXPECT_EQ(ToolKit::ToJsonString(value), ToolKit::ToJsonString(jsoncpp.value));
      break;
    case StrictJson::kTooDeep:
      EXPECT_EQ(jsoncpp.thrown, kStackLimit);
      EXPECT_TRUE(value.isNull());
      break;
    case StrictJson::kNotCertain:
      EXPECT_TRUE(value.isNull());
      break;
  }
  // ToolKit::ToJsonObject gives the same, whichever reader read it.
  try {
    Json::Value given = ToolKit::ToJsonObject(text);
    const vandrel::DismantleOnExit dismantle_given(given);
    EXPECT_EQ(jsoncpp.thrown, "");
    EXPECT_EQ(JsonDifference(given, jsoncpp.value), "");
  } catch (const Json::RuntimeError& error) {
    EXPECT_EQ(error.what(), jsoncpp.thrown);
  }
  return result;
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
constexpr StrictJson kNotCertain = StrictJson::kNotCertain;

INSTANTIATE_TEST_SUITE_P(
    Strict, StrictReadTest,
    testing::Values(
        ReadCase{"Object", R"({"b":1,"a":[true,false,null],"c":{"d":"e"}})", kRead},
        ReadCase{"WhitespaceEverywhere", " \t\r\n{ \"a\" :\n[ 1 ,\t2 ] , \"b\" : { } }\r\n", kRead},
        ReadCase{"TopLevelScalars", "[\"s\",0,-1,1.5,true,false,null]", kRead},
        ReadCase{"TopLevelString", "  \"top\"  ", kRead},
        ReadCase{"TopLevelInteger", "42", kRead},
        ReadCase{"TopLevelReal", "-1.25e-3", kRead},
        ReadCase{"TopLevelTrue", "true", kRead},
        ReadCase{"TopLevelNull", "null", kRead},
        ReadCase{"EmptyContainers", "[[],{},[[]],{\"a\":{}}]", kRead},
        ReadCase{"EveryShortEscape", R"(["\"\\\/\b\f\n\r\t"])", kRead},
        ReadCase{"UnicodeEscapesEitherCase", R"(["\u00e9\u00E9\u0000\u007f\u20AC\uffff"])", kRead},
        ReadCase{"SurrogatePair", R"(["\ud83d\ude00"])", kRead},
        ReadCase{"HighSurrogateWithAnySecond", R"(["\ud800\u0041","\udbff\uffff"])", kRead},
        ReadCase{"LoneLowSurrogate", R"(["\udc00x"])", kRead},
        ReadCase{"RawControlsAndDel", std::string("[\"\x01\x1f\t\n\x7f\"]"), kRead},
        ReadCase{"ZeroBytesInStrings", "{\"k\\u0000\":\"a\0b\",\"\0\":0}"s, kRead},
        ReadCase{"IllFormedUtf8", "[\"\xff\xfe\xc3\x28\xe2\x82\xf0\x9f\x98\xed\xa0\x80\xf4\x90\x80\x80\"]", kRead},
        ReadCase{"Utf8BeforeEscapeAndQuote", "[\"\xc3\\n\xe2\x82\"]", kRead},
        ReadCase{"LongStringsRawAndEscaped",
                 "[\"" + Repeat("\xe6\xb8\xb8 plain ", 400) + "\",\"" + Repeat("a\\n\\u00e9", 400) + "\"]", kRead},
        ReadCase{"DuplicateKeysLaterWins", R"({"a":1,"b":2,"a":"x","a":[1,{"c":2}],"a":{"d":[]}})", kRead},
        ReadCase{"DuplicateContainerByScalar", R"({"a":{"b":[1,[2]]},"a":null})", kRead},
        ReadCase{"DuplicateAtEveryLevel", R"({"a":{"a":{"a":1,"a":2},"a":{"b":3}},"a":{"a":{"c":[4]}}})", kRead},
        ReadCase{"KeysEqualOnceDecoded", R"({"a":1,"\u0061":2,"\/":3,"/":4})", kRead},
        ReadCase{"EmptyAndOrderedKeys", R"({"":0,"b":1,"a":2,"ab":3,"\u00e9":4,"B":5})", kRead},
        ReadCase{"IntegersAtTheEdges",
                 "[9223372036854775807,9223372036854775808,18446744073709551615,-9223372036854775808,"
                 "-0,0,123456789012345678,1234567890123456789]",
                 kRead},
        ReadCase{"IntegersPastTheEdgesAreReals", "[18446744073709551616,-9223372036854775809,1" + Repeat("0", 30) + "]",
                 kRead},
        ReadCase{"RealsOfEveryForm",
                 "[0.0,-0.0,1E2,1e+2,1e-2,1.5E-3,0.1,2.2250738585072014e-308,4.9406564584124654e-324,"
                 "1.7976931348623157e308,1e22,1e23,123456789012345678901234567890e-10,9007199254740993]",
                 kRead},
        ReadCase{"RealsThatUnderflow", "[1e-400,-1e-400,2e-324]", kRead},
        ReadCase{"LongReal", "[0." + Repeat("1234567890", 60) + "]", kRead}),
    vandrel::test_support::RowName());

INSTANTIATE_TEST_SUITE_P(
    Lenient, StrictReadTest,
    testing::Values(ReadCase{"Empty", "", kNotCertain}, ReadCase{"OnlyWhitespace", " \n\t ", kNotCertain},
                    ReadCase{"LineComment", "// c\n{}", kNotCertain},
                    ReadCase{"BlockCommentInside", "{\"a\":/* c */1}", kNotCertain},
                    ReadCase{"TrailingCommaInObject", "{\"a\":1,}", kNotCertain},
                    ReadCase{"TrailingCommaInArray", "[1,]", kNotCertain},
                    ReadCase{"ByteOrderMark", "\xEF\xBB\xBF{}", kNotCertain},
                    ReadCase{"TextAfterTheValue", "{\"a\":1} x", kNotCertain},
                    ReadCase{"ZeroByteAfterTheValue", "[1]\0"s, kNotCertain},
                    ReadCase{"ZeroByteOutsideAString", "[1,\0 2]"s, kNotCertain},
                    ReadCase{"WordThenText", "truex", kNotCertain}, ReadCase{"LeadingZero", "[01]", kNotCertain},
                    ReadCase{"PointWithoutDigits", "[1.]", kNotCertain},
                    ReadCase{"PointFirst", "[.5]", kNotCertain}, ReadCase{"LoneMinus", "[-]", kNotCertain},
                    ReadCase{"Plus", "[+1]", kNotCertain}, ReadCase{"ExponentWithoutDigits", "[1e]", kNotCertain},
                    ReadCase{"TwoPoints", "[1.5.5]", kNotCertain},
                    ReadCase{"RealThatOverflows", "{\"a\":1e400,\"b\":2}", kNotCertain},
                    ReadCase{"NegativeRealThatOverflows", "[-1e400]", kNotCertain},
                    ReadCase{"BadEscape", R"(["\x"])", kNotCertain},
                    ReadCase{"ShortUnicodeEscape", R"(["\u12"])", kNotCertain},
                    ReadCase{"HighSurrogateAlone", R"(["\ud800"])", kNotCertain},
                    ReadCase{"HighSurrogateThenText", R"(["\ud800abcdef"])", kNotCertain},
                    ReadCase{"NeverClosedString", "[\"abc", kNotCertain},
                    ReadCase{"MissingComma", "[1 2]", kNotCertain},
                    ReadCase{"MissingColon", "{\"a\" 1}", kNotCertain},
                    ReadCase{"NumericKey", "{1:2}", kNotCertain}, ReadCase{"SingleQuotes", "['a']", kNotCertain},
                    ReadCase{"CutWord", "[tru]", kNotCertain}, ReadCase{"NaN", "[NaN]", kNotCertain},
                    ReadCase{"CutShort", "{\"a\":[1,{\"b\":", kNotCertain},
                    ReadCase{"UnopenedCloser", "]", kNotCertain},
                    ReadCase{"WrongCloser", "[1}", kNotCertain}),
    vandrel::test_support::RowName());

// jsoncpp throws as soon as it starts on a value inside 1000 containers,
// whatever the value would have been; up to there the text is strict.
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
        ReadCase{"NoKeyInside1000", Repeat("{\"a\":", 999) + "{ x", kNotCertain},
        ReadCase{"NoColonInside1000", Repeat("{\"a\":", 999) + "{\"k\" x", kNotCertain},
        ReadCase{"CommentBeforeTheLimit", "/**/" + NestedText(Shape::kArrays, 1001), kNotCertain},
        ReadCase{"WideAt999",  // at 1000, the innermost level's members are one level too deep
                 NestedText(Shape::kMixed, 999, vandrel::test_support::TextStyle{"", true, false}), kRead},
        ReadCase{"DeepThenTrailingComma", "[" + NestedText(Shape::kObjects, 999) + ",]", kNotCertain},
        ReadCase{"DeepMemberReplaced", "{\"a\":" + NestedText(Shape::kMixed, 999) + ",\"a\":1}", kRead}),
    vandrel::test_support::RowName());

// --- Depth and the machine stack ---

class StrictStackTest : public testing::Test {
 protected:
  void SetUp() override {
    if (vandrel::test_support::UnderValgrind()) GTEST_SKIP() << "painted stacks cannot be read under memcheck";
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
        std::printf("strict reader stack, %s: %zu B at 10 levels, %zu B at 1000\n", ShapeName(shape), at_ten,
                    at_thousand);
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
