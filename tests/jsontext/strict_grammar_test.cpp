// One table of JSON grammar run over both strict-JSON fast paths, the strict
// reader and the request writer (GoogleTest's pattern of one test body over
// several implementations): each row says what each of them must make of
// the text, and every run is held to jsoncpp's road, the oracle of both
// (fast_path_checks.h). What only one of them has (a tree's members and
// offsets, the order the writer puts members in, "common", each one's
// depth rows) stays in that one's own test: strict_json_reader_test.cpp,
// compact_request_test.cpp.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "fast_path_checks.h"
#include "json_corpus.h"
#include "row_name.h"

namespace {

using namespace std::string_literals;
using vandrel::CompactRequest;
using vandrel::StrictJson;

// What a fast path makes of a text.
enum class Verdict {
  // Stands for StrictJson::kRead from the one path and CompactRequest::kWritten from the other, so
  // a row can state both outcomes in one vocabulary.
  kTaken,          // read or written, as jsoncpp's road reads or writes it
  // The rows of this table expect only the other two verdicts. This one is still mapped, so a path
  // that wrongly gives up on depth fails its row with "too deep" in the message.
  kTooDeep,        // jsoncpp throws its stackLimit error on it
  kLeftToJsoncpp,  // jsoncpp's road decides
};

// The test compares these words instead of the enumerators, so a failed row prints "taken" against
// "left to jsoncpp" and not two bare numbers. The switch has no default, which lets a compiler
// that checks enum switches point here when a verdict is added.
const char* VerdictName(Verdict verdict) {
  switch (verdict) {
    case Verdict::kTaken:
      return "taken";
    case Verdict::kTooDeep:
      return "too deep";
    case Verdict::kLeftToJsoncpp:
      return "left to jsoncpp";
  }
  // Reached only by a value that is none of the three enumerators.
  return "?";
}

// One row of the table. The rows fill it by position, and the last two fields have the same type,
// so swapping them would still compile and silently exchange the expectations. Both are needed
// because the paths differ at the top level: "42" is taken by the reader and left by the writer,
// while the empty text is left by the reader and taken by the writer.
struct GrammarCase {
  // Becomes the first half of the test's name, so it may hold only letters, digits and
  // underscores, and must be unique within its INSTANTIATE_TEST_SUITE_P block.
  const char* name;
  // A std::string and not a pointer, because some rows hold zero bytes. "[1]\0"s has four bytes;
  // read as a C string it would end after three, and the row would test plain "[1]" instead.
  std::string text;
  Verdict strict_reader;   // ReadStrictJson
  Verdict request_writer;  // WriteCompactRequest (it writes an object, or "common" alone for no
                           // value or null)
};

// A fast path: its name, how it is run and checked, and which of a row's
// verdicts is its own.
struct FastPath {
  const char* name;
  // A plain function pointer, which keeps FastPath a small copyable value that testing::Values can
  // hold. What it calls may add test failures of its own besides returning the verdict.
  Verdict (*run)(const std::string& text);
  // A pointer to one of GrammarCase's two verdict fields. It names a column of the table, not a
  // value, so the single test body can read the right expectation from each row without asking
  // which path it is running.
  Verdict GrammarCase::*expected;
};

// Translates the reader's own result type into Verdict. The comparison with jsoncpp is made inside
// the helper it calls, so a row can fail there even when the verdict returned here is the expected
// one.
Verdict StrictReader(const std::string& text) {
  switch (vandrel::test_support::StrictReadAsJsoncpp(text)) {
    case StrictJson::kRead:
      return Verdict::kTaken;
    case StrictJson::kTooDeep:
      return Verdict::kTooDeep;
    case StrictJson::kLeftToJsoncpp:
      return Verdict::kLeftToJsoncpp;
  }
  // None of the three enumerators gets here. The return is for the path on which the enum holds
  // some other value, since the function must return something there too.
  return Verdict::kLeftToJsoncpp;
}

// With every value of "common": the verdict must not depend on it.
Verdict RequestWriter(const std::string& text) {
  // Must not be empty: front() below is called without a check.
  const std::vector<Json::Value> commons = vandrel::test_support::Corpus::Commons();
  // The result with the first "common" is the reference for the others, and it alone decides the
  // verdict returned.
  const CompactRequest first = vandrel::test_support::RequestWriteAsJsoncpp(text, commons.front());
  // Starts at 1 because element 0 has just been run. With a single "common" the loop does nothing.
  for (size_t i = 1; i < commons.size(); ++i) {
    // EXPECT and not ASSERT: GoogleTest's fatal assertions need a function returning void, and
    // this one returns a Verdict. Going on also means that every remaining "common" is tried after
    // a mismatch. A mismatch fails the row whatever verdict is returned.
    EXPECT_STREQ(vandrel::test_support::ResultName(
                     vandrel::test_support::RequestWriteAsJsoncpp(text, commons[i])),
                 vandrel::test_support::ResultName(first));
  }
  switch (first) {
    case CompactRequest::kWritten:
      return Verdict::kTaken;
    case CompactRequest::kTooDeep:
      return Verdict::kTooDeep;
    case CompactRequest::kLeftToJsoncpp:
      return Verdict::kLeftToJsoncpp;
  }
  return Verdict::kLeftToJsoncpp;
}

// The name is the suffix of the test names, and the last member ties the path to its column.
// Function and column must be changed together: with the other column, the row "42" would expect
// this path to leave a text that it reads.
const FastPath kStrictReader{"StrictReader", StrictReader, &GrammarCase::strict_reader};
const FastPath kRequestWriter{"RequestWriter", RequestWriter, &GrammarCase::request_writer};

using Row = vandrel::test_support::NamedRow<GrammarCase>;

// The parameter is a pair made by testing::Combine, so each row runs once per path as a test of
// its own, and one path's failure neither hides nor stops the other's.
class StrictGrammarTest : public testing::TestWithParam<std::tuple<Row, FastPath>> {};

// Two things can fail a row: the checks made while the path runs, and the comparison of its
// verdict with the table. For the row TopLevelInteger, StrictReader must come out as "taken" and
// RequestWriter as "left to jsoncpp".
TEST_P(StrictGrammarTest, GivesItsVerdictAndJsoncppsResult) {
  const GrammarCase& row = std::get<0>(GetParam());
  const FastPath& path = std::get<1>(GetParam());
  // The member access binds tighter than the pointer-to-member operator, so this reads
  // row.*(path.expected): first the path's column, then that field of this row.
  EXPECT_STREQ(VerdictName(path.run(row.text)), VerdictName(row.*path.expected));
}

// Builds the rows too long to write out. Zero times gives an empty string. In LongReal, 60 copies
// of ten digits put 600 digits after the point; in IntegersPastTheEdgesAreReals, a 1 followed by
// 30 zeros is 10^30, well past 18446744073709551615, the largest unsigned 64-bit integer.
std::string Repeat(const std::string& piece, size_t times) {
  std::string text;
  for (size_t i = 0; i < times; ++i) text += piece;
  return text;
}

// Short names that keep the table's rows narrow. They don't clash with the enumerators, which are
// scoped to Verdict.
constexpr Verdict kTaken = Verdict::kTaken;
constexpr Verdict kLeft = Verdict::kLeftToJsoncpp;

// Names each test after its row and path, such as TopLevelNull_StrictReader, where GoogleTest
// would otherwise number them. The path's half is required: Combine yields every row twice, and
// without the suffix both tests would have the same name, which GoogleTest refuses.
std::string RowAndPathName(const testing::TestParamInfo<std::tuple<Row, FastPath>>& info) {
  // Both names are C strings, so the first is made a std::string for + to join them; two pointers
  // can't be added.
  return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
}

// Strict JSON. The writer takes an object at the top, or no value or null
// (it writes "common" alone); any other top level is jsoncpp's.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Strict, StrictGrammarTest,
    testing::Combine(
        testing::Values(
            Row{{"EmptyText", "", kLeft, kTaken}},
            Row{{"OnlyWhitespace", " \t\r\n", kLeft, kTaken}},
            Row{{"TopLevelNull", " null\n", kTaken, kTaken}},
            Row{{"EmptyObject", "{}", kTaken, kTaken}},
            Row{{"Object", R"({"b":1,"a":[true,false,null],"c":{"d":"e"}})", kTaken, kTaken}},
            Row{{"WhitespaceEverywhere", " \t\r\n{ \"a\" :\n[ 1 ,\t2 ] , \"b\" : { } }\r\n", kTaken, kTaken}},
            Row{{"WhitespaceAroundNestedMembers", " {\n\t\"b\" :\r [ 1 , {\"c\" : null} ] ,\"a\": \"x\" } \n", kTaken,
                 kTaken}},
            Row{{"TopLevelScalars", "[\"s\",0,-1,1.5,true,false,null]", kTaken, kLeft}},
            Row{{"TopLevelString", "  \"top\"  ", kTaken, kLeft}},
            Row{{"TopLevelInteger", "42", kTaken, kLeft}},
            Row{{"TopLevelReal", "-1.25e-3", kTaken, kLeft}},
            Row{{"TopLevelTrue", "true", kTaken, kLeft}},
            Row{{"EmptyContainers", "[[],{},[[]],{\"a\":{}}]", kTaken, kLeft}},
            Row{{"ArraysOfEverything", R"({"a":[[],{},[[]],[{}],"s",1,2.5,true,null,[1,[2,[3]]]]})", kTaken, kTaken}},
            Row{{"Literals", R"({"t":true,"f":false,"n":null})", kTaken, kTaken}},
            Row{{"ShortEscapes", R"({"s":"\"\\\/\b\f\n\r\t"})", kTaken, kTaken}},
            Row{{"UnicodeEscapesEitherCase",
                 R"({"s":"\u00E9\u4e2D\u0041\u007f\u0000\u001F\u0022\u005c\u002f","t":"\u00e9\u00E9\u0000\u007f\u20AC\uffff"})",
                 kTaken, kTaken}},
            Row{{"SurrogatePair", R"({"s":"\ud83d\ude00\uD83D\uDE00"})", kTaken, kTaken}},
            Row{{"HighSurrogateWithAnySecondEscape", R"({"s":"\ud800\u0041\udbff\udbff","t":"\udbff\uffff"})", kTaken,
                 kTaken}},
            Row{{"LoneLowSurrogate", R"({"s":"\udc00x"})", kTaken, kTaken}},
            Row{{"RawControlBytesAndDel", std::string("{\"s\":\"\x00\x01\n\t\x1f\x7f\"}", 14), kTaken, kTaken}},
            Row{{"ZeroBytesInStrings", "{\"k\\u0000\":\"a\0b\",\"\0\":0}"s, kTaken, kTaken}},
            Row{{"RawUtf8", "{\"s\":\"\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80\"}", kTaken, kTaken}},
            Row{{"RawAboveU10FFFF", "{\"s\":\"\xF4\x90\x80\x80\xF7\xBF\xBF\xBF\"}", kTaken, kTaken}},
            Row{{"RawIllFormedUtf8",
                 "{\"s\":\"\xC0\x80\xED\xA0\x80\x80" "a\xF8\xFF\","
                 "\"t\":\"\xff\xfe\xc3\x28\xe2\x82\xf0\x9f\x98\xed\xa0\x80\xf4\x90\x80\x80\"}",
                 kTaken, kTaken}},
            Row{{"LeadBeforeAnEscape", "{\"s\":\"\xC3\\u0041\xE4\xB8\\n\xF0\\\"\"}", kTaken, kTaken}},
            Row{{"LeadBeforeTheClosingQuote", "{\"s\":\"a\xC3\",\"t\":\"\xF0\x9F\",\"u\":\"\xc3\\n\xe2\x82\"}", kTaken,
                 kTaken}},
            Row{{"ThreeByteStepsInARun",
                 "{\"s\":\"\xe5\xae\x9d\xe7\x9f\xb3\xe7\xa4\xbc\xe5\x8c\x85 9\",\"\xe4\xb8\xad\xe6\x96\x87\":"
                 "\"\xef\xbf\xbf\xe1\x80\x80\xe0\xa0\x80\xed\x9f\xbf\xed\xa0\x80\xec\xbf\xbf\xee\x80\x80\xe0\x80\x80\"}",
                 kTaken, kTaken}},
            Row{{"ThreeByteStepsWithAnyOtherBytes",
                 "{\"s\":\"\xe4\x41\x42\xe4\x00\x7f\xe4\xe4\xe4\xe4\xc3\xa9\xef\x1f\xff\xe1\\n\"}"s, kTaken, kTaken}},
            Row{{"ThreeByteStepsCutByTheQuoteOrAnEscape",
                 "{\"s\":\"\xe4\xb8\xad\xe4\xb8\",\"t\":\"\xe4\xb8\xad\xe4\\n\",\"u\":\"\xe4\xb8\xad\xe4\",\"v\":\"\xe4\\\"\"}",
                 kTaken, kTaken}},
            Row{{"ThreeByteStepsToTheEndOfTheText", "{\"s\":\"\xe4\xb8\xad\xe4\xb8", kLeft, kLeft}},
            Row{{"LongStringsRawAndEscaped",
                 "[\"" + Repeat("\xe6\xb8\xb8 plain ", 400) + "\",\"" + Repeat("a\\n\\u00e9", 400) + "\"]", kTaken, kLeft}},
            Row{{"KeysEqualOnceDecoded", R"({"a":1,"\u0061":2,"\/":3,"/":4,"k":1,"\u006b":2,"\u00e9":3,"é":4})", kTaken,
                 kTaken}},
            Row{{"IntegersAtTheEdges",
                 R"({"a":0,"b":-0,"c":9223372036854775807,"d":-9223372036854775808,"e":18446744073709551615,)"
                 R"("f":[9223372036854775807,9223372036854775808,18446744073709551615,-9223372036854775808,)"
                 R"(-0,0,123456789012345678,1234567890123456789]})",
                 kTaken, kTaken}},
            Row{{"IntegersPastTheEdgesAreReals",
                 R"({"a":18446744073709551616,"b":-9223372036854775809,"c":123456789012345678901234567890,"d":1)" +
                     Repeat("0", 30) + "}",
                 kTaken, kTaken}},
            Row{{"RealsOfEveryForm",
                 R"({"a":0.5,"b":-1.25e-3,"c":1E+2,"d":1e5,"e":-0.0,"f":0.1,"g":1e300,"h":4.9e-324,)"
                 R"("i":[0.0,-0.0,1E2,1e+2,1e-2,1.5E-3,0.1,2.2250738585072014e-308,4.9406564584124654e-324,)"
                 R"(1.7976931348623157e308,1e22,1e23,123456789012345678901234567890e-10,9007199254740993]})",
                 kTaken, kTaken}},
            Row{{"RealsThatUnderflow", R"({"a":1e-400,"b":-2.4e-324,"c":[1e-400,-1e-400,2e-324]})", kTaken, kTaken}},
            Row{{"LongReal", "[0." + Repeat("1234567890", 60) + "]", kTaken, kLeft}}),
        testing::Values(kStrictReader, kRequestWriter)),
    RowAndPathName);
// clang-format on

// What jsoncpp's reader defines: its leniency, and what it refuses.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Lenient, StrictGrammarTest,
    testing::Combine(
        testing::Values(
            Row{{"LineComment", "// c\n{\"a\":1}", kLeft, kLeft}},
            Row{{"BlockComment", R"({"a":1 /* c */})", kLeft, kLeft}},
            Row{{"BlockCommentBeforeAValue", "{\"a\":/* c */1}", kLeft, kLeft}},
            Row{{"TrailingCommaInObject", R"({"a":1,})", kLeft, kLeft}},
            Row{{"TrailingCommaInArray", R"({"a":[1,]})", kLeft, kLeft}},
            Row{{"ByteOrderMark", "\xEF\xBB\xBF{\"a\":1}", kLeft, kLeft}},
            Row{{"TextAfterTheValue", R"({"a":1} x)", kLeft, kLeft}},
            Row{{"NullThenText", "null x", kLeft, kLeft}},
            Row{{"ZeroByteAfterTheValue", "[1]\0"s, kLeft, kLeft}},
            Row{{"ZeroByteOutsideAString", std::string("{\"a\":1\0}", 8), kLeft, kLeft}},
            Row{{"ZeroByteAfterAComma", "[1,\0 2]"s, kLeft, kLeft}},
            Row{{"LeadingZero", R"({"a":01})", kLeft, kLeft}},
            Row{{"PointWithoutDigits", R"({"a":1.})", kLeft, kLeft}},
            Row{{"PointFirst", R"({"a":.5})", kLeft, kLeft}},
            Row{{"LoneMinus", R"({"a":-})", kLeft, kLeft}},
            Row{{"Plus", R"({"a":+1})", kLeft, kLeft}},
            Row{{"ExponentWithoutDigits", R"({"a":1e})", kLeft, kLeft}},
            Row{{"TwoPoints", "[1.5.5]", kLeft, kLeft}},
            Row{{"RealThatOverflows", R"({"a":1e400,"b":2})", kLeft, kLeft}},
            Row{{"NegativeRealThatOverflows", R"({"a":-1e309})", kLeft, kLeft}},
            Row{{"NegativeRealFarPastTheRange", "[-1e400]", kLeft, kLeft}},
            Row{{"BadEscape", R"({"a":"\x"})", kLeft, kLeft}},
            Row{{"ShortUnicodeEscape", R"(["\u12"])", kLeft, kLeft}},
            Row{{"BadHexDigit", R"({"a":"\u12G4"})", kLeft, kLeft}},
            Row{{"HighSurrogateAlone", R"({"a":"\ud800"})", kLeft, kLeft}},
            Row{{"HighSurrogateThenText", R"({"a":"\ud800abcdef"})", kLeft, kLeft}},
            Row{{"NeverClosedString", R"({"a":"abc)", kLeft, kLeft}},
            Row{{"CutShort", "{\"a\":[1,{\"b\":", kLeft, kLeft}},
            Row{{"CutShortInAnArray", R"({"a":[1,2)", kLeft, kLeft}},
            Row{{"MissingComma", R"({"a":1 "b":2})", kLeft, kLeft}},
            Row{{"MissingCommaInAnArray", "[1 2]", kLeft, kLeft}},
            Row{{"MissingColon", R"({"a" 1})", kLeft, kLeft}},
            Row{{"KeyWithoutValue", R"({"a"})", kLeft, kLeft}},
            Row{{"TwoCommas", R"({"a":1,,"b":2})", kLeft, kLeft}},
            Row{{"NumericKey", "{1:2}", kLeft, kLeft}},
            Row{{"UnquotedKey", R"({a:1})", kLeft, kLeft}},
            Row{{"SingleQuotedKey", "{'a':1}", kLeft, kLeft}},
            Row{{"SingleQuotes", "['a']", kLeft, kLeft}},
            Row{{"CutWord", R"({"a":tru})", kLeft, kLeft}},
            Row{{"WordThenText", R"({"a":truex})", kLeft, kLeft}},
            Row{{"TopLevelWordThenText", "truex", kLeft, kLeft}},
            Row{{"NaN", R"({"a":NaN})", kLeft, kLeft}},
            Row{{"UnopenedCloser", "]", kLeft, kLeft}},
            Row{{"WrongCloser", "[1}", kLeft, kLeft}}),
        testing::Values(kStrictReader, kRequestWriter)),
    RowAndPathName);
// clang-format on

}  // namespace
