// The compact value writer, held to jsoncpp's writer byte for byte.
#include "jsontext/compact_json.h"

#include <json/json.h>

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <ostream>
#include <string>

#include "json_corpus.h"
#include "jsoncpp_road.h"
#include "jsoncpp_writer.h"
#include "row_name.h"
#include "stack_probe.h"

namespace {

using vandrel::test_support::JsoncppCompactText;

// A row keeps a function instead of a finished value, so its Json::Value is built only when the
// test body calls build().
struct ValueCase {
  const char* name;
  std::function<Json::Value()> build;
};

class CompactJsonTest : public vandrel::test_support::RowTest<ValueCase> {};

TEST_P(CompactJsonTest, WritesWhatJsoncppWrites) {
  const Json::Value value = GetParam().build();
  EXPECT_EQ(vandrel::CompactJson(value), JsoncppCompactText(value));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Values, CompactJsonTest,
    testing::Values(
        ValueCase{"Null", [] { return Json::Value(); }},
        ValueCase{"EmptyObjectAndArray",
                  [] {
                    Json::Value v;
                    // "o" goes in before "a", but jsoncpp keeps members sorted by key, so the text
                    // has "a" first.
                    v["o"] = Json::Value(Json::objectValue);
                    v["a"] = Json::Value(Json::arrayValue);
                    return v;
                  }},
        ValueCase{"ScalarsOfEveryType",
                  [] {
                    Json::Value v(Json::arrayValue);
                    v.append(true);
                    v.append(false);
                    v.append(Json::Value());
                    // The smallest Int64 has no positive counterpart in that type, and the largest
                    // UInt64 does not fit an Int64, so both ends need their own handling of sign
                    // and width.
                    v.append(std::numeric_limits<Json::Int64>::min());
                    v.append(std::numeric_limits<Json::UInt64>::max());
                    // -0.0 compares equal to 0.0; only the text shows whether the sign was kept.
                    v.append(-0.0);
                    v.append(0.1);
                    // JSON has no number for infinity or NaN, so whatever jsoncpp writes for them
                    // is the expected text.
                    v.append(std::numeric_limits<double>::infinity());
                    v.append(std::numeric_limits<double>::quiet_NaN());
                    v.append("text");
                    return v;
                  }},
        ValueCase{"MissingElementsAreNull",
                  [] {
                    Json::Value v(Json::arrayValue);
                    // Assigning past the end stores only that element, yet the array's size
                    // becomes the last index plus one. The whole value reads
                    // [null,null,null,1,null,{"x":[null,null,"y"]}].
                    v[3] = 1;
                    v[5]["x"][2] = "y";
                    return v;
                  }},
        ValueCase{"StringValueWithoutText", [] { return Json::Value(Json::stringValue); }},
        ValueCase{"KeysWithZeroBytesAndPrefixes",
                  [] {
                    Json::Value v;
                    // The explicit length keeps the zero byte and the "b" after it. Keys compare
                    // as unsigned bytes, a prefix before the longer key, so the order is "", "a",
                    // "a\0b", "ab", then the two-byte key.
                    v[std::string("a\0b", 3)] = 1;
                    v["a"] = 2;
                    v["ab"] = 3;
                    v[""] = 4;
                    v["\xC3\xA9"] = 5;
                    return v;
                  }},
        ValueCase{"CommentsAreNotWritten",
                  [] {
                    Json::Value v;
                    v["a"][0] = 1;
                    v["a"][0].setComment(std::string("// c"), Json::commentAfterOnSameLine);
                    v.setComment(std::string("/* c */"), Json::commentBefore);
                    return v;
                  }},
        ValueCase{"LongArrayJsoncppWritesOnLines",
                  [] {
                    Json::Value v(Json::arrayValue);
                    for (int i = 0; i < 100; ++i) v.append(i);
                    return v;
                  }},
        ValueCase{"Nested200Levels",
                  [] {
                    Json::Value v;
                    Json::Value* at = &v;
                    // Even steps enter member "k" and odd ones element 1, so each array also has a
                    // missing element 0: {"k":[null,{"k":[null, and so on.
                    for (int i = 0; i < 200; ++i) at = &(i % 2 == 0 ? (*at)["k"] : (*at)[1]);
                    *at = "bottom";
                    return v;
                  }}),
    vandrel::test_support::RowName());
// clang-format on

TEST(CompactJsonAgainstJsoncppTest, RandomValues) {
  vandrel::test_support::Corpus corpus(17);
  for (int round = 0; round < 20000; ++round) {
    const Json::Value value = corpus.RandomValue(0);
    ASSERT_EQ(vandrel::CompactJson(value), JsoncppCompactText(value))
        << vandrel::test_support::Printable(JsoncppCompactText(value));
  }
}

TEST(CompactJsonTest, AppendsToWhatTheBufferHolds) {
  vandrel::TextBuffer out;
  // These two bytes must survive: a writer that started from the beginning of the buffer would
  // lose them.
  out.Append("x=", 2);
  vandrel::AppendCompactJson(Json::Value("y"), &out);
  EXPECT_EQ(std::string(out.data(), out.size()), "x=\"y\"");
}

// Its own stack, not the machine's: 5,000 levels take no more machine
// stack than five.
TEST(CompactJsonTest, DeepValueTakesNoMoreMachineStackThanAFlatOne) {
  // Arrays are entered at element 0 here, so no nulls appear: nested(3) is {"k":[{"k":1}]}.
  const auto nested = [](int levels) {
    Json::Value value;
    Json::Value* at = &value;
    for (int i = 0; i < levels; ++i) at = &(i % 2 == 0 ? (*at)["k"] : (*at)[0]);
    *at = 1;
    return value;
  };
  // Closing brackets come from the innermost level outwards, with the same parity test that chose
  // the opening ones.
  const auto expected = [](int levels) {
    std::string text;
    for (int i = 0; i < levels; ++i) text += i % 2 == 0 ? "{\"k\":" : "[";
    text += "1";
    for (int i = levels - 1; i >= 0; --i) text += i % 2 == 0 ? "}" : "]";
    return text;
  };
  constexpr int kDeep = 5000;
  // Both values are built before the measuring and destroyed after it, so the recursion of
  // Json::Value's own destructor is not counted.
  const Json::Value deep = nested(kDeep);
  const Json::Value flat = nested(5);
  std::string deep_text;
  std::string flat_text;
  const size_t deep_stack =
      vandrel::test_support::StackUsedBy([&] { deep_text = vandrel::CompactJson(deep); });
  const size_t flat_stack =
      vandrel::test_support::StackUsedBy([&] { flat_text = vandrel::CompactJson(flat); });
  EXPECT_EQ(deep_text, expected(kDeep));
  EXPECT_EQ(flat_text, expected(5));
  // The deep value has 4,995 more levels than the flat one, so even one byte of machine stack per
  // level would exceed the 4,096 allowed.
  EXPECT_LE(deep_stack, flat_stack + 4096) << "flat " << flat_stack << ", deep " << deep_stack;
}

}  // namespace
