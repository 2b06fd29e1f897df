#include <json/json.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>

#include "host/tool_kit.h"
#include "row_name.h"

namespace {

// --- Writing values built in code ---

struct WriteCase {
  const char* name;
  // A function rather than a finished value, so a row can take several statements to build its
  // value, and the value is made only when the test body runs.
  std::function<Json::Value()> build;
  // The whole expected output: an added space or a final line feed would fail the row.
  std::string text;
};

class CompactWriteTest : public vandrel::test_support::RowTest<WriteCase> {};

TEST_P(CompactWriteTest, WritesCompactText) {
  EXPECT_EQ(ToolKit::ToJsonString(GetParam().build()), GetParam().text);
}

// A literal passed here becomes a std::string that ends at its first zero byte, so a row with a
// zero inside its text would need an explicit length.
Json::Value Text(const std::string& bytes) { return Json::Value(bytes); }

// The four bytes F0 9F 98 80 are U+1F600; less 0x10000 that is 0xF600, whose upper ten bits give
// d83d and lower ten de00. The surrogate row holds D800 and DC00 as three bytes each: they are not
// joined into a pair, and each becomes its own fffd. Infinity is written as 1e+9999, a number in
// JSON syntax but beyond the range of a double, while NaN becomes null.
INSTANTIATE_TEST_SUITE_P(
    Values, CompactWriteTest,
    testing::Values(
        WriteCase{"MembersSortedNotInserted",
                  [] {
                    // Starts as null and turns into an object at the first member access. "b" goes
                    // in first, so output in insertion order would fail.
                    Json::Value v;
                    v["b"] = 1;
                    v["a"] = "x";
                    return v;
                  },
                  R"({"a":"x","b":1})"},
        WriteCase{"KeysInUnsignedByteOrder",
                  [] {
                    // Bytes must compare as unsigned: 0xC3 is 195 and sorts last, but as a signed
                    // char it would be -61 and sort first. "B" (0x42) precedes "a" (0x61), and "a"
                    // precedes "ab" as its prefix.
                    Json::Value v;
                    v["\xC3\xA9"] = 4;  // é sorts after every ASCII key
                    v["ab"] = 3;
                    v["a"] = 2;
                    v["B"] = 1;
                    return v;
                  },
                  R"({"B":1,"a":2,"ab":3,"\u00e9":4})"},
        WriteCase{"EmptyObject", [] { return Json::Value(Json::objectValue); }, "{}"},
        WriteCase{"EmptyArray", [] { return Json::Value(Json::arrayValue); }, "[]"},
        WriteCase{"NestedArrays",
                  [] {
                    Json::Value inner(Json::arrayValue);
                    inner.append(2);
                    inner.append(Json::Value(Json::objectValue));
                    Json::Value v(Json::arrayValue);
                    v.append(1);
                    v.append(inner);
                    return v;
                  },
                  "[1,[2,{}]]"},
        WriteCase{"ChineseEscapedLowerCase", [] { return Text("\xE4\xB8\xAD\xE6\x96\x87"); },
                  R"("\u4e2d\u6587")"},
        WriteCase{"ControlCharacters", [] { return Text("\n\t\x1f"); }, R"("\n\t\u001f")"},
        WriteCase{"NamedEscapes", [] { return Text("\"\\\b\f\r"); }, R"("\"\\\b\f\r")"},
        WriteCase{"SlashAndDelUnescaped", [] { return Text("a/b\x7f"); }, "\"a/b\x7f\""},
        WriteCase{"TwoByteCharacter", [] { return Text("\xC3\xA9"); }, R"("\u00e9")"},
        WriteCase{"FourByteCharacterAsSurrogatePair", [] { return Text("\xF0\x9F\x98\x80"); },
                  R"("\ud83d\ude00")"},
        WriteCase{"SurrogateSequenceAsReplacement", [] { return Text("\xED\xA0\x80\xED\xB0\x80"); },
                  R"("\ufffd\ufffd")"},
        WriteCase{"IntegerSix", [] { return Json::Value(6); }, "6"},
        WriteCase{"RealSix", [] { return Json::Value(6.0); }, "6.0"},
        WriteCase{"RealTenth", [] { return Json::Value(0.1); }, "0.10000000000000001"},
        WriteCase{"NaN", [] { return Json::Value(std::nan("")); }, "null"},
        WriteCase{"Infinity", [] { return Json::Value(std::numeric_limits<double>::infinity()); },
                  "1e+9999"},
        WriteCase{"NegativeInfinity",
                  [] { return Json::Value(-std::numeric_limits<double>::infinity()); }, "-1e+9999"},
        WriteCase{"SmallestInt64",
                  [] { return Json::Value(std::numeric_limits<Json::Int64>::min()); },
                  "-9223372036854775808"},
        WriteCase{"LargestUInt64",
                  [] { return Json::Value(std::numeric_limits<Json::UInt64>::max()); },
                  "18446744073709551615"},
        WriteCase{"BooleansAndNull",
                  [] {
                    Json::Value v(Json::arrayValue);
                    v.append(true);
                    v.append(false);
                    v.append(Json::Value());
                    return v;
                  },
                  "[true,false,null]"},
        WriteCase{"CommentsOnValuesAreNotWritten",
                  [] {
                    // One comment sits on the member and one on the root, to cover both levels. On
                    // a single line, a written "// after a" would swallow the closing brace.
                    Json::Value v;
                    v["a"] = 1;
                    v["a"].setComment(std::string("// after a"), Json::commentAfterOnSameLine);
                    v.setComment(std::string("/* before */"), Json::commentBefore);
                    return v;
                  },
                  R"({"a":1})"}),
    vandrel::test_support::RowName());

// Reals follow "%.17g" with ".0" added when the text has neither '.' nor 'e'.
TEST(CompactWriteRealTest, RealsFollowSeventeenSignificantDigits) {
  // 6.0 prints as "6" and needs ".0". 1e16 still prints as plain digits, since its exponent 16 is
  // below the precision 17, and needs it too; 123456789012345678.0 has exponent 17, prints with an
  // 'e' and stays as it is. Infinity and NaN belong in the table above, because this rule does not
  // describe them.
  for (const double real : {0.1, 6.0, 100.0, -2.25, 1.5e-7, 1e300, 123456789012345678.0, 1e16}) {
    // The longest "%.17g" text of a finite double has 24 characters, as in a negative number with
    // a three-digit exponent, so 64 bytes leave ample room.
    char printed[64];
    std::snprintf(printed, sizeof printed, "%.17g", real);
    std::string expected = printed;
    if (expected.find_first_of(".e") == std::string::npos) expected += ".0";
    EXPECT_EQ(ToolKit::ToJsonString(Json::Value(real)), expected) << printed;
  }
}

// --- Reading text and writing it back ---

struct ReadCase {
  const char* name;
  std::string text;
  // What the writer gives for the value read; "null" where the text holds no value at all.
  std::string compact;
};

class LenientReadTest : public vandrel::test_support::RowTest<ReadCase> {};

TEST_P(LenientReadTest, ReadsThenWritesCompactJson) {
  // Escapes are decoded on reading and made anew on writing, so raw and escaped characters end in
  // the same text and "\/" comes back as a plain slash. The kind of number survives as well: "6"
  // stays an integer, "6.0" stays real, and "1e2" is read as a real and written "100.0".
  EXPECT_EQ(ToolKit::ToJsonString(ToolKit::ToJsonObject(GetParam().text)), GetParam().compact);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Texts, LenientReadTest,
    testing::Values(
        ReadCase{"BlockCommentDropped", R"({"a":1 /* c */})", R"({"a":1})"},
        ReadCase{"LeadingLineCommentSwallowsNothing", "// c\n{\"a\":1}", R"({"a":1})"},
        ReadCase{"LineCommentBetweenMembers", "{\"a\":1, // c\n\"b\":2}", R"({"a":1,"b":2})"},
        ReadCase{"CommentsAroundArray", "/* lead */ [1, /* mid */ 2] // tail", "[1,2]"},
        ReadCase{"TrailingCommaInObject", R"({"a":1,})", R"({"a":1})"},
        ReadCase{"TrailingCommaInArray", "[1,2,]", "[1,2]"},
        ReadCase{"LaterDuplicateWins", R"({"a":1,"a":2})", R"({"a":2})"},
        ReadCase{"PartialArray", "[1,2", "[1,2]"},
        ReadCase{"PartialNestedObject", R"({"a":{"b":1)", R"({"a":{"b":1}})"},
        ReadCase{"MemberWithoutValueDropped", R"({"a":1,"b")", R"({"a":1})"},
        ReadCase{"BareStringRoot", R"("str")", R"("str")"},
        ReadCase{"ExponentReal", "1e2", "100.0"},
        ReadCase{"TenthReal", "0.1", "0.10000000000000001"},
        ReadCase{"RealWithZeroFraction", "6.0", "6.0"},
        ReadCase{"Integer", "6", "6"},
        ReadCase{"ByteOrderMarkSkipped", "\xEF\xBB\xBF{\"a\":1}", R"({"a":1})"},
        ReadCase{"EmptyText", "", "null"},
        ReadCase{"BlanksOnly", " \n\t", "null"},
        ReadCase{"NotJson", "abc", "null"},
        ReadCase{"TextAfterValueIgnored", "[1] junk", "[1]"},
        ReadCase{"KeysSortedOnRead", R"({"ab":2,"a":3,"B":1})", R"({"B":1,"a":3,"ab":2})"},
        ReadCase{"EscapedCharactersKept", R"({"s":"\u4e2d\u6587"})", R"({"s":"\u4e2d\u6587"})"},
        ReadCase{"RawUtf8Escaped", "\"\xE4\xB8\xAD\"", R"("\u4e2d")"},
        ReadCase{"SurrogatePairKept", R"("\ud83d\ude00")", R"("\ud83d\ude00")"},
        ReadCase{"EscapedSlashWrittenPlain", R"("a\/b")", R"("a/b")"}),
    vandrel::test_support::RowName());
// clang-format on

TEST(LenientReadDepthTest, ThousandLevelsReadBack) {
  // The innermost pair is an empty array and every other level holds one element, so the compact
  // output equals the input exactly.
  const std::string text = std::string(1000, '[') + std::string(1000, ']');
  EXPECT_EQ(ToolKit::ToJsonString(ToolKit::ToJsonObject(text)), text);
}

TEST(LenientReadDepthTest, DeeperTextThrowsRuntimeError) {
  // 1001 is the first depth past the accepted 1000, which fixes the boundary. 100000 shows that
  // very deep text also ends in the exception.
  for (const size_t depth : {size_t{1001}, size_t{100000}}) {
    // Brackets are balanced, so depth is the only reason for this text to be refused.
    const std::string text = std::string(depth, '[') + std::string(depth, ']');
    // Excessive depth is reported by exception, unlike text such as "abc", which reads as null.
    EXPECT_THROW(ToolKit::ToJsonObject(text), Json::RuntimeError) << depth;
  }
}

}  // namespace
