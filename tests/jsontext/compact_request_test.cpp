// The request road, each case held to the jsoncpp road (jsoncpp_road.h,
// fast_path_checks.h): the same bytes when it writes, jsoncpp's stackLimit
// error when it says too deep, and the jsoncpp road left to decide
// everything it is not certain of. The grammar it shares with the strict
// reader is one table of strict_grammar_test.cpp, run over both; here, the
// order it writes members in, "common", and the rows of depth.
#include "jsontext/compact_request.h"

#include <json/json.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "fast_path_checks.h"
#include "guarded_bytes.h"
#include "json_corpus.h"
#include "jsoncpp_road.h"
#include "jsontext/compact_json.h"
#include "row_name.h"
#include "stack_probe.h"

namespace {

using vandrel::CompactRequest;
using vandrel::test_support::JsoncppRoad;
using vandrel::test_support::Printable;

std::string Repeat(const std::string& piece, size_t times) {
  std::string text;
  for (size_t i = 0; i < times; ++i) text += piece;
  return text;
}

// `levels` containers in all, the outermost an object: {"k":[{"k":[ ... inner ... ]}]}
std::string Nested(size_t levels, const std::string& inner) {
  // For three levels and inner "1" the loop leaves {"k":[{"k": in open and }]} in close. Inserting
  // each closer at the front keeps the innermost first, ready to follow inner.
  std::string open;
  std::string close;
  for (size_t i = 0; i < levels; ++i) {
    open += i % 2 == 0 ? "{\"k\":" : "[";
    close.insert(0, i % 2 == 0 ? "}" : "]");
  }
  // The innermost container holds `inner`; an object needs a key for it.
  if (levels % 2 == 1) {
    // An odd count ends in an object. Its five bytes {"k": are taken off and put back only if
    // there is a value for the key: Nested(1, "") is {} and Nested(1, "1") is {"k":1}. An array at
    // the end needs no such care, so Nested(2, "") is {"k":[]}.
    open.resize(open.size() - 5);
    open += inner.empty() ? "{" : "{\"k\":";
  }
  return open + inner + close;
}

// An object of `count` members with keys in descending order, every
// `repeat` in a row sharing its key (so later ones win).
std::string Members(size_t count, size_t repeat) {
  std::string text = "{";
  for (size_t i = 0; i < count; ++i) {
    if (i > 0) text += ',';
    // The integer division gives each run of `repeat` members one key: Members(40, 3) starts with
    // k1000 three times, valued 0, 1 and 2, and 2 must win. Compared as bytes, k1000 comes before
    // k999 and the other three-digit keys, so the first key is already in its place and the rest
    // are reversed.
    text += "\"k" + std::to_string(1000 - i / repeat) + "\":" + std::to_string(i);
  }
  return text + "}";
}

// The result is what the road must say for the text whatever value "common" has, since RoadTest
// runs a row with all of Corpus::Commons().
struct RoadCase {
  const char* name;
  std::string text;
  CompactRequest result;
};

using vandrel::test_support::ResultName;

// Checks one text against the jsoncpp road with one value of "common";
// `expected` is what the road must say.
void ExpectRoad(const std::string& text, const Json::Value& common, CompactRequest expected) {
  const CompactRequest result = vandrel::test_support::RequestWriteAsJsoncpp(text, common);
  EXPECT_STREQ(ResultName(result), ResultName(expected)) << Printable(text);
}

class RoadTest : public vandrel::test_support::RowTest<RoadCase> {};

TEST_P(RoadTest, AgreesWithTheJsoncppRoad) {
  // The same text must get the same result with a null, an object, an array and scalars as
  // "common".
  for (const Json::Value& common : vandrel::test_support::Corpus::Commons()) {
    ExpectRoad(GetParam().text, common, GetParam().result);
  }
}

constexpr CompactRequest kWritten = CompactRequest::kWritten;
constexpr CompactRequest kTooDeep = CompactRequest::kTooDeep;
constexpr CompactRequest kLeftToJsoncpp = CompactRequest::kLeftToJsoncpp;

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Written, RoadTest,
    testing::Values(
        RoadCase{"MembersSortedAtEveryLevel", R"({"b":{"y":[{"q":1,"p":2}],"x":1},"a":[{"d":1,"c":2}]})", kWritten},
        RoadCase{"ShorterKeyFirst", R"({"abc":1,"ab":2,"a":3,"":4})", kWritten},
        RoadCase{"KeysInUnsignedByteOrder", "{\"\xC3\xA9\":1,\"z\":2,\"\\u0000\":3,\"\x7f\":4}", kWritten},
        RoadCase{"LaterDuplicateWinsWhole", R"({"a":{"x":1,"y":2},"b":0,"a":[3],"a":{"z":4}})", kWritten},
        RoadCase{"DuplicatesInsideDuplicates", R"({"a":{"b":1,"b":{"c":2,"c":3}},"a":{"b":4,"b":{"c":5,"c":6}}})", kWritten},
        RoadCase{"KeysSharingTheirFirstEightBytes",
                 R"({"abcdefghij":1,"abcdefghi":2,"abcdefghijk":3,"abcdefgh":4,"abcdefghia":5,"abcdefghi\u006a":6})", kWritten},
        RoadCase{"KeyWithZeroByte", R"({"a\u0000b":1,"a":2})", kWritten},
        RoadCase{"CommonObjectReplaced", R"({"common":{"os":9},"z":1})", kWritten},
        RoadCase{"CommonOfOtherTypesReplaced", R"({"common":[1,{"a":2}],"common":"x","common":null})", kWritten},
        RoadCase{"CommonSpelledWithEscapes", R"({"comm\u006fn":1,"a":2})", kWritten},
        RoadCase{"CommonSortsAmongLikeKeys", R"({"commonx":1,"commo":2,"common2":3,"d":4,"cz":5})", kWritten},
        RoadCase{"NestedCommonKept", R"({"a":{"common":1},"b":[{"common":2}]})", kWritten},
        RoadCase{"IllFormedKeys", "{\"\xC3\":1,\"\xC3\xA9\":2,\"\xC3\\u00a9\":3}", kWritten},
        // Objects of up to 16 members are sorted by insertion, larger ones by std::sort.
        RoadCase{"DuplicatesOutOfOrder", R"({"b":1,"a":2,"b":3,"c":{"z":1,"y":2,"z":3},"a":4})", kWritten},
        RoadCase{"SixteenMembersReversed", Members(16, 1), kWritten},
        RoadCase{"SeventeenMembersReversed", Members(17, 1), kWritten},
        RoadCase{"ManyMembersReversedWithDuplicates", Members(40, 3), kWritten},
        // Records of an array with the keys of the one before, in its order,
        // are written in the order found for it; any other keys are sorted.
        RoadCase{"RecordsSharingTheirKeys", R"({"r":[{"b":1,"a":2},{"b":3,"a":4},{"b":5,"a":6}]})", kWritten},
        RoadCase{"RecordsSharingDuplicateKeys", R"({"r":[{"b":1,"a":2,"b":3},{"b":4,"a":5,"b":6}]})", kWritten},
        RoadCase{"RecordsWithOtherKeys",
                 R"({"r":[{"b":1,"a":2},{"b":1,"c":2},{"c":1,"a":2},{"b":1},{"b":1,"a":2,"c":3},{"a":1,"b":2},{"b":1,"a":2}]})",
                 kWritten},
        // Each depth remembers its last two orders.
        RoadCase{"RecordsWithAnOptionalMember",
                 R"({"r":[{"b":1,"a":2,"c":3},{"b":4,"a":5},{"b":6,"a":7},{"b":8,"a":9,"c":0},{"b":1,"a":2},{"b":3,"a":4,"c":5}]})",
                 kWritten},
        RoadCase{"RecordsOfThreeShapesInTurn",
                 R"({"r":[{"b":1,"a":2},{"c":1,"b":2},{"b":1,"c":2,"a":3},{"b":4,"a":5},{"c":4,"b":5},{"b":4,"c":5,"a":6},{"c":7,"b":8},{"b":7,"a":8}]})",
                 kWritten},
        RoadCase{"RecordsWithLongKeysAndRecordsAtTheEnd",
                 R"({"r":[{"a-key-of-twenty-byte":1,"b":2},{"a-key-of-twenty-byte":3,"b":4},{"a-key-of-twenty-bytf":5,"b":6}],"s":[{"b":1,"a":2},{"b":3,"a":4},{"b":5,"c":6}]})",
                 kWritten},
        RoadCase{"RecordsWhoseKeysDifferPastEightBytes",
                 R"({"r":[{"abcdefgh2":1,"abcdefgh1":2},{"abcdefgh2":1,"abcdefgh3":2},{"abcdefgh1":1,"abcdefgh1":2},{"abcdefgh1":1,"abcdefgh2":2}]})",
                 kWritten},
        RoadCase{"RecordsWhoseKeysBeginTheLatestOnes",
                 R"({"r":[{"ab":1,"c":2},{"a":3,"c":4},{"abc":5,"c":6},{"ab":7,"c":8},{"ab":9,"c":0,"d":1},{"ab":2,"c":3}]})",
                 kWritten},
        RoadCase{"RecordsWithALongKeyAmongShortOnes",
                 R"({"r":[{"b":1,"a-key-of-twenty-byte":2,"a":3},{"b":4,"a-key-of-twenty-byte":5,"a":6},{"b":7,"a-key-of-twenty-bytf":8,"a":9},{"b":0,"a-key-of-twenty-byte":1,"a":2}]})",
                 kWritten},
        RoadCase{"RecordsWithTheLeadingKeysOfTheOrderBefore",
                 R"({"r":[{"b":1,"a":2,"a-key-of-twenty-byte":3},{"c":1},{"b":4,"a":5},{"c":2}]})", kWritten},
        RoadCase{"RecordsWithMembersAboutThirtyTwoBytes",
                 R"({"r":[{"b":"a member of 31 bytes.....","a":1},{"b":"a member of 32 bytes......","a":2},{"b":"a member of 33 bytes.......","a":3},{"b":[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15],"a":4},{"b":"x","a":5}],"z":0})",
                 kWritten},
        RoadCase{"RecordsWhoseKeysDifferInLengthOnly", R"({"r":[{"a\u0000":1,"a":2},{"a":1,"a\u0000":2},{"a\u0000":1,"a":2}]})",
                 kWritten},
        RoadCase{"RecordsWithKeysEqualOnceDecoded", R"({"r":[{"b":1,"a":2},{"\u0062":3,"a":4},{"b":5,"\u0061":6}]})", kWritten},
        RoadCase{"RecordsAtTwoDepths",
                 R"({"r":[{"b":{"d":1,"c":2},"a":1},{"b":{"d":3,"c":4},"a":2},{"b":{"c":5,"d":6},"a":3}],"s":{"b":1,"a":2}})",
                 kWritten},
        RoadCase{"RecordsWithObjectsRealsAndCJK",
                 "{\"r\":[{\"id\":0,\"\xE5\x90\x8D\":\"\xE5\xAE\x9D 0\",\"p\":{\"l\":0,\"\xE9\xA2\x9C\":\"red\"},\"d\":0.85},"
                 "{\"id\":1,\"\xE5\x90\x8D\":\"\xE5\xAE\x9D 1\",\"p\":{\"l\":1,\"\xE9\xA2\x9C\":\"red\"}},"
                 "{\"id\":2,\"\xE5\x90\x8D\":\"\xE5\xAE\x9D 2\",\"p\":{\"\xE9\xA2\x9C\":\"red\",\"l\":2},\"d\":0.5},"
                 "{\"id\":3,\"p\":{\"l\":3,\"\xE9\xA2\x9C\":\"red\",\"m\":1.5}},"
                 "{\"id\":4,\"\xE5\x90\x8D\":\"\xE5\xAE\x9D 4\",\"p\":{\"l\":4,\"\xE9\xA2\x9C\":\"red\"},\"d\":0.25}]}",
                 kWritten},
        RoadCase{"RecordsOfManyMembers", "{\"r\":[" + Members(20, 1) + "," + Members(20, 1) + "," + Members(20, 2) + "]}",
                 kWritten},
        RoadCase{"Nested1000Levels", Nested(1000, ""), kWritten},
        RoadCase{"Nested999LevelsWithAValue", Nested(999, "1"), kWritten}),
    vandrel::test_support::RowName());
// clang-format on

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    TooDeep, RoadTest,
    testing::Values(
        RoadCase{"ArraysPast1000", "{\"a\":" + Repeat("[", 1000) + Repeat("]", 1000) + "}", kTooDeep},
        RoadCase{"ValueAtLevel1001", Nested(1000, "1"), kTooDeep},
        RoadCase{"TopArrayPast1000", Repeat("[", 1001) + Repeat("]", 1001), kTooDeep},
        // jsoncpp throws as it starts the value: what follows is never read.
        RoadCase{"AnythingInsideAnArrayAtLevel1000", "{\"a\":" + Repeat("[", 999) + "x", kTooDeep},
        RoadCase{"CommentInsideAnArrayAtLevel1000",
                 "{\"a\":" + Repeat("[", 998) + "[/*c*/]" + Repeat("]", 998) + "}", kTooDeep},
        RoadCase{"MemberOfAnObjectAtLevel1000", Repeat("{\"a\":", 999) + "{\"b\": x", kTooDeep},
        RoadCase{"InsideCommon", "{\"common\":" + Repeat("[", 1000) + Repeat("]", 1000) + "}", kTooDeep},
        RoadCase{"AfterOtherMembers", "{\"a\":[1,2,3],\"b\":{\"c\":\"d\"},\"e\":" + Nested(1000, "1") + "}", kTooDeep}),
    vandrel::test_support::RowName());
// clang-format on

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    NotCertain, RoadTest,
    testing::Values(
        // jsoncpp fails on the key before it reaches its depth limit.
        RoadCase{"BadKeyAtLevel1000", Repeat("{\"a\":", 999) + "{\"\\q\":1", kLeftToJsoncpp}),
    vandrel::test_support::RowName());
// clang-format on

// A member of compact text among plain ones, "key":value with a further
// member after it, which the writer copies as it stands in the request:
// placed first, in the middle and last of an object long enough to copy
// them in one step, and once after a run of such members.
std::string AmongPlainMembers(const std::string& member, const std::string& place) {
  const std::string before = R"("p9":"plain value","p1":123456789012,"p5":-42,)";
  const std::string after = R"("p3":"another plain value","p0":0,"p7":"x")";
  if (place == "first") return "{" + member + "," + before + after + "}";
  if (place == "last") return "{" + before + after + "," + member + "}";
  return "{" + before + member + "," + after + "}";
}

// clang-format off
const std::vector<std::pair<std::string, CompactRequest>> kPlainMemberShapes = {
    {R"("k":"fifteen bytes..")", kWritten},
    {R"("k":"sixteen bytes...")", kWritten},
    {R"("k":"seventeen bytes..")", kWritten},
    {R"("fifteen-byte-ke":1)", kWritten},
    {R"("sixteen-byte-key":1)", kWritten},
    {R"("k":"")", kWritten},
    {R"("":"empty key")", kWritten},
    {R"("k":0)", kWritten},
    {R"("k":-0)", kWritten},
    {R"("k":-1)", kWritten},
    {R"("k":999999999999999999)", kWritten},
    {R"("k":-999999999999999999)", kWritten},
    {R"("k":9223372036854775807)", kWritten},
    {R"("k":-9223372036854775808)", kWritten},
    {R"("k":-9223372036854775809)", kWritten},
    {R"("k":18446744073709551615)", kWritten},
    {R"("k":18446744073709551616)", kWritten},
    {R"("k":1.5)", kWritten},
    {R"("k":1e3)", kWritten},
    {R"("k":0.85)", kWritten},
    {R"("k":"\u00e9")", kWritten},
    {"\"k\":\"\xC3\xA9\"", kWritten},
    {"\"\xE5\xAE\x9D\":1", kWritten},
    {R"("k\"":1)", kWritten},
    {R"("k":true)", kWritten},
    {R"("k":null)", kWritten},
    {R"("k":[1,"a"])", kWritten},
    {R"("k":{"b":1,"a":2})", kWritten},
    {R"("k" :1)", kWritten},
    {R"("k": 1)", kWritten},
    {R"("k":1 )", kWritten},
    {R"("p5":"a duplicate of an earlier key")", kWritten},
    {R"("common":"replaced")", kWritten},
    {R"("k":01)", kLeftToJsoncpp},
    {R"("k":-)", kLeftToJsoncpp},
    {R"("k":1.)", kLeftToJsoncpp},
    {R"("k":+1)", kLeftToJsoncpp},
    {"\"k\":\"a\x01\"", kWritten},
    // Three-byte steps, which the writer escapes: in keys and values, alone,
    // among plain bytes, at the edges of a block, of every lead the writer
    // takes whole, with other bytes of any kind after the lead, and steps
    // the writer does not take whole (E0, ED, cut by the closing quote).
    {"\"\xE5\x90\x8D\xE7\xA7\xB0\":\"\xE5\xAE\x9D\xE7\x9F\xB3\xE7\xA4\xBC\xE5\x8C\x85 12\"", kWritten},
    {"\"k\":\"fifteen bytes \xE5\xAE\x9D\"", kWritten},
    {"\"k\":\"fourteen bytes\xE5\xAE\x9D\"", kWritten},
    {"\"k\":\"thirteen byte\xE5\xAE\x9D.\"", kWritten},
    {"\"sixteen-byte-ke\xE5\xAE\x9D\":1", kWritten},
    {"\"k\":\"\xE1\x80\x80\xEC\xBF\xBF\xEE\x80\x80\xEF\xBF\xBF\"", kWritten},
    {"\"k\":\"\xE5" "ab\xE5\x01\x7F\xE5\xE5\xE5\"", kWritten},
    {"\"k\":[\"\xE5\xAE\x9D\",1,[\"\xE7\x9F\xB3\"]]", kWritten},
    {"\"k\":\"\xE0\xA0\x80\"", kWritten},
    {"\"k\":\"\xED\x9F\xBF\"", kWritten},
    {"\"k\":\"\xE5\xAE\"", kWritten},
    {"\"k\":\"\xE5\"", kWritten},
    {"\"k\":\"\xE5\\\"x\"", kWritten},
    {"\"k\":\"\xE5\xAE\x9D\\n\"", kWritten},
    // Arrays in arrays: two levels are copied, a third is walked.
    {R"("k":[[1,"a"],[],2,[[]]])", kWritten},
    {R"("k":[[[1]]])", kWritten},
    {R"("k":[1,[2,[3,[4]]]])", kWritten},
    {R"("k":[[1],[2,)", kLeftToJsoncpp},
};
// clang-format on

TEST(RoadPlainMembersTest, EveryShapeInEveryPlaceAgreesWithTheJsoncppRoad) {
  for (const auto& [member, expected] : kPlainMemberShapes) {
    for (const char* place : {"first", "middle", "last"}) {
      for (const Json::Value& common : vandrel::test_support::Corpus::Commons()) {
        ExpectRoad(AmongPlainMembers(member, place), common, expected);
      }
    }
    // Inside records of an array, whose order the writer carries over.
    const std::string record = "{" + member + R"(,"b":"plain value","a":12345})";
    ExpectRoad("{\"r\":[" + record + "," + record + "," + record + "]}",
               vandrel::test_support::Corpus::Commons()[2], expected);
  }
}

// An object of `count` members "k<n>":n with keys in descending order.
std::string Record(size_t count) {
  std::string text = "{";
  for (size_t i = 0; i < count; ++i) {
    text += (i > 0 ? ",\"k" : "\"k") + std::to_string(100 - i) + "\":" + std::to_string(i);
  }
  return text + "}";
}

// Objects below the top level, each alone and as the records of an array
// (the ones after a record that is not plain are not all tried whole), at
// the depth limit and at the end of the request.
// clang-format off
const std::vector<std::pair<std::string, CompactRequest>> kPlainObjects = {
    {R"({"b":1,"a":2})", kWritten},
    {R"({"a":1})", kWritten},
    {R"({"b":"x","a":"a plain string longer than thirty-two bytes","c":[]})", kWritten},
    {R"({"t":true,"f":false,"n":null,"a":[true,false,null,1,-2,"s"],"e":[]})", kWritten},
    {R"({"b":1,"a":2,"b":3,"a":[4],"a":5,"c":6,"c":7})", kWritten},
    {R"({"b":1,"a":2,"b":3,"a":{"x":1},"a":4})", kWritten},
    {R"({"ab":1,"a":2,"abc":3,"":4,"abcdefghij":5,"abcdefghi":6})", kWritten},
    {Record(16), kWritten},
    {Record(17), kWritten},
    {R"({"b":[1,[2]],"a":1})", kWritten},
    {R"({"b":[1,{"c":2}],"a":1})", kWritten},
    {R"({"b":1.5,"a":1})", kWritten},
    {R"({"b":-0,"a":[-0]})", kWritten},
    {R"({"b":"\u0041","a":1})", kWritten},
    {"{\"b\":\"\xE5\xAE\x9D\",\"a\":1}", kWritten},
    {"{\"\xE9\xA2\x9C\xE8\x89\xB2\":\"red\",\"level\":3}", kWritten},
    {"{\"\xE6\x95\xB0\":1,\"\xE5\x90\x8D\":\"\xE5\xAE\x9D \xE7\x9F\xB3\",\"a\":[\"\xE7\xA4\xBC\"],\"\xE6\x95\xB0\":2}", kWritten},
    {"{\"a\":\"a long value of plain bytes and steps: \xE5\xAE\x9D\xE7\x9F\xB3\xE7\xA4\xBC\xE5\x8C\x85\",\"b\":1}", kWritten},
    {"{\"b\":\"\xE5\xAE\",\"a\":1}", kWritten},
    {"{\"b\":\"\xED\xA0\x80\",\"a\":1}", kWritten},
    {R"({"b":[[1,"x"],[]],"a":[[],[[2]]]})", kWritten},
    // Reals and objects inside, whose text the writer makes.
    {R"({"b":0.85,"a":-0.0,"c":1e300,"d":1E-5,"e":0.1e1,"f":-12.5e+3,"g":5e-324})", kWritten},
    {R"({"b":{"d":1,"c":2},"a":1})", kWritten},
    {R"({"b":{"d":1,"d":2,"c":[3,[4]]},"a":{"x":0.5},"b":{"c":1}})", kWritten},
    {"{\"b\":{\"d\":1.25,\"\xE9\xA2\x9C\":\"\xE5\xAE\x9D\"},\"\xE5\x90\x8D\":0.5,\"a\":[1]}", kWritten},
    {R"({"b":{"c":{"d":1}},"a":1})", kWritten},
    {R"({"b":{},"a":1})", kWritten},
    {R"({"b":{"c":1} ,"a":1})", kWritten},
    {R"({"b":-0,"a":1.5})", kWritten},
    {R"({"b":1e400,"a":1})", kLeftToJsoncpp},
    {R"({"b":1.5x,"a":1})", kLeftToJsoncpp},
    {R"({"b":1.,"a":1})", kLeftToJsoncpp},
    {R"({"b":{"c":1,},"a":1})", kLeftToJsoncpp},
    {R"({"b":{"c":1)", kLeftToJsoncpp},
    {R"({"b":1.5)", kLeftToJsoncpp},
    {R"({"b": 1,"a":2})", kWritten},
    {R"({"b":1 ,"a":2})", kWritten},
    {R"({"b":[1 ],"a":2})", kWritten},
    {R"({ "b":1})", kWritten},
    {R"({})", kWritten},
    {R"({"common":1,"b":2})", kWritten},
    {R"({"b":1234567890123456789,"a":123456789012345678})", kWritten},
    {R"({"b":[1,],"a":2})", kLeftToJsoncpp},
    {R"({"b":1,})", kLeftToJsoncpp},
    {R"({"b":01})", kLeftToJsoncpp},
    {R"({"b":tru})", kLeftToJsoncpp},
    {R"({"b":[1)", kLeftToJsoncpp},
    {R"({"b":"x)", kLeftToJsoncpp},
};
// clang-format on

TEST(RoadPlainObjectTest, EveryObjectAgreesWithTheJsoncppRoad) {
  const Json::Value common = vandrel::test_support::Corpus::Commons()[2];
  for (const auto& [object, expected] : kPlainObjects) {
    ExpectRoad("{\"o\":" + object + "}", common, expected);
    ExpectRoad("{\"r\":[" + Repeat(object + ",", 11) + object + "],\"z\":" + object + "}", common,
               expected);
    ExpectRoad("{\"r\":[" + object + "," + Record(3) + "," + object + "," + Record(2) + "]}",
               common, expected);
    // Inside 996 to 999 containers, its values and its arrays' elements
    // reach jsoncpp's depth limit: the road writes or says too deep as
    // jsoncpp does, and is certain of what it was certain of above.
    for (const size_t levels : {size_t{996}, size_t{997}, size_t{998}, size_t{999}}) {
      const CompactRequest deep =
          vandrel::test_support::RequestWriteAsJsoncpp(Nested(levels, object), common);
      if (expected != kLeftToJsoncpp) {
        EXPECT_NE(deep, kLeftToJsoncpp) << levels << " " << object;
      }
    }
  }
}

// Every prefix of a document, each ending at an inaccessible page: the road
// reads nothing past the end of the request, whatever is cut off.
TEST(RoadBoundsTest, EveryPrefixReadsNoFurtherThanItsEnd) {
  const std::string document =
      " {\"s\":\"a\\u00e9\\ud83d\\ude00\xC3\xA9\xF0\x9F\x98\x80\\n\xC3\",\"n\":[-0,1.5e-3,"
      "18446744073709551616,true,"
      "false,null],\"o\":{\"\\u006b\":1,\"k\":2},\n                    "
      "\"t\":\"\xE5\xAE\x9D\xE7\x9F\xB3\xE4\xB8\","
      "\"u\":\"a plain run of more than sixteen bytes\",\"v\":{\"p9\":\"plain\",\"p1\":1234,"
      "\"p5\":-42,\"p3\":\"another plain value\",\"p0\":0,\"p7\":\"x\",\"p2\":18,\"p4\":7,"
      "\"\xE5\x90\x8D\":\"\xE5\xAE\x9D \xE7\x9F\xB3\",\"p6\":[[1],[\"\xE7\xA4\xBC\"]],\"p8\":0},"
      "\"w\":[{\"b\":1,\"a\":[true,null,\"x\",-12]},{\"b\":2,\"a\":[]},{\"b\":false},"
      "{\"\xE9\xA2\x9C\":\"\xE7\xBA\xA2\",\"c\":[[2,\"\xE7\xA4\xBC\"],[]]},"
      "{\"\xE9\xA2\x9C\":\"\xE7\xBB\xBF\",\"c\":[]}],"
      "\"x\":\"a plain string of more than sixty-four bytes, which some prefix ends "
      "with\",\"y\":1,"
      "\"z\":[{\"bb\":1,\"a\":2},{\"c\":1},{\"bb\":3,\"a\":4},{\"c\":2},{\"bb\":5,\"a\":6}],"
      "\"q\":[{\"a\":1},{\"b\":{\"dddddd\":1,\"c\":2},\"e\":{\"dddddd\":1}}]} \n";
  const std::string common = vandrel::CompactJson(vandrel::test_support::Corpus::Commons()[2]);
  for (size_t length = 0; length <= document.size(); ++length) {
    const vandrel::test_support::GuardedBytes guarded(document.substr(0, length));
    std::string out;
    const CompactRequest result = vandrel::WriteCompactRequest(
        std::string_view(guarded.data(), guarded.size()), common, &out);
    const JsoncppRoad oracle = vandrel::test_support::RunJsoncppRoad(
        document.substr(0, length), vandrel::test_support::Corpus::Commons()[2]);
    if (result == CompactRequest::kWritten) {
      ASSERT_EQ(out, oracle.text) << length;
    }
    EXPECT_NE(result, CompactRequest::kTooDeep) << length;
  }
}

// A thread keeps its scratch from one call to the next: a large request
// after small ones and small ones after it come out the same as alone.
TEST(RoadScratchTest, CallsOfAnySizeInTurn) {
  const Json::Value common = vandrel::test_support::Corpus::Commons()[2];
  std::vector<std::string> texts = {R"({"b":1,"a":"\u00e9"})", "{}", R"({"x":{"z":1,"y":2}})"};
  std::string big = "{";
  for (int i = 0; i < 20000; ++i) {
    // 7919 shares no factor with 20000, so i * 7919 % 20000 takes each value from 0 to 19999 once:
    // the keys are distinct and out of order, starting 0, 7919, 15838, 3757. The largest product,
    // about 158 million, fits an int.
    big += (i > 0 ? ",\"k" : "\"k") + std::to_string(i * 7919 % 20000) + "\":{\"v\":\"\\u4e2d" +
           std::to_string(i) + "\",\"a\":[" + std::to_string(i) + ",1.5]}";
  }
  big += "}";
  texts.push_back(big);
  // A small request right after the big one shows whether anything of the big one is left behind
  // in the scratch.
  texts.push_back(texts[0]);
  // The second round starts with scratch that has already grown. ExpectRoad uses a fresh output
  // string each time, so what carries over from call to call is the road's own.
  for (int round = 0; round < 2; ++round) {
    for (const std::string& text : texts) ExpectRoad(text, common, CompactRequest::kWritten);
  }
}

// Each thread reads with scratch of its own: threads at once, on documents
// of every kind, write what jsoncpp writes.
TEST(RoadThreadsTest, ThreadsAtOnceWriteWhatJsoncppWrites) {
  struct Case {
    std::string text;
    size_t common;
    JsoncppRoad::Outcome outcome;
    std::string expected;
  };
  const std::vector<Json::Value> commons = vandrel::test_support::Corpus::Commons();
  std::vector<std::string> common_texts;
  for (const Json::Value& common : commons) common_texts.push_back(vandrel::CompactJson(common));
  vandrel::test_support::Corpus corpus(99);
  std::vector<Case> cases;
  for (size_t i = 0; i < 1500; ++i) {
    Case row{corpus.Next().text, i % commons.size(), JsoncppRoad::kOtherError, std::string()};
    const JsoncppRoad oracle = vandrel::test_support::RunJsoncppRoad(row.text, commons[row.common]);
    row.outcome = oracle.outcome;
    row.expected = oracle.text;
    cases.push_back(std::move(row));
  }
  constexpr int kThreads = 8;
  std::vector<size_t> wrong(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      std::string out;
      for (size_t round = 0; round < 3; ++round) {
        for (size_t i = static_cast<size_t>(t); i < cases.size(); i += 2) {
          const Case& row = cases[i];
          const CompactRequest result =
              vandrel::WriteCompactRequest(row.text, common_texts[row.common], &out);
          const bool right =
              result == CompactRequest::kLeftToJsoncpp ||
              (result == CompactRequest::kWritten && row.outcome == JsoncppRoad::kWritten &&
               out == row.expected) ||
              (result == CompactRequest::kTooDeep && row.outcome == JsoncppRoad::kStackLimit);
          if (!right) ++wrong[static_cast<size_t>(t)];
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(wrong[static_cast<size_t>(t)], 0u) << "thread " << t;
}

// The capacity a caller asks for is the result's, for the text alone ({}
// and a request with members, duplicates among them) as for a request
// with "common" only: the bytes are the same as without it.
TEST(RoadCapacityTest, TheResultGetsTheRoomAskedForAndTheSameBytes) {
  const auto triple = [](size_t size) { return 3 * size + 7; };
  const std::string common = vandrel::CompactJson(vandrel::test_support::Corpus::Commons()[1]);
  for (const std::string text : {"", "{}", R"({"b":[1,{"y":2,"x":3}],"a":"s","a":"t"})"}) {
    std::string plain;
    ASSERT_EQ(vandrel::WriteCompactRequest(text, common, &plain), CompactRequest::kWritten) << text;
    std::string roomy;
    ASSERT_EQ(vandrel::WriteCompactRequest(text, common, &roomy, triple), CompactRequest::kWritten)
        << text;
    EXPECT_EQ(roomy, plain) << text;
    EXPECT_GE(roomy.capacity(), triple(roomy.size())) << text;
  }
}

// Nesting costs the road no machine stack: a request 1,000 levels deep
// takes no more than one of three levels.
TEST(RoadStackTest, DeepRequestTakesNoMoreMachineStackThanAFlatOne) {
  const std::string common = vandrel::CompactJson(vandrel::test_support::Corpus::Commons()[2]);
  const std::string deep = Nested(1000, "");
  const std::string flat = Nested(3, "");
  CompactRequest deep_result = CompactRequest::kLeftToJsoncpp;
  CompactRequest flat_result = CompactRequest::kLeftToJsoncpp;
  std::string out;
  const size_t deep_stack = vandrel::test_support::StackUsedBy(
      [&] { deep_result = vandrel::WriteCompactRequest(deep, common, &out); });
  const size_t flat_stack = vandrel::test_support::StackUsedBy(
      [&] { flat_result = vandrel::WriteCompactRequest(flat, common, &out); });
  EXPECT_EQ(deep_result, CompactRequest::kWritten);
  EXPECT_EQ(flat_result, CompactRequest::kWritten);
  EXPECT_LE(deep_stack, flat_stack + 4096) << "flat " << flat_stack << ", deep " << deep_stack;
}

}  // namespace
