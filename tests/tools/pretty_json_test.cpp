// open --pretty's indenter: what it writes, what it refuses and where its
// depth ends, row by row; and over the generated JSON corpus, the bytes the
// indenter wrote when it had a loop of its own (before it was a handler of
// the strict walk), kept as a digest per kind of document.
#include "pretty_json.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "json_corpus.h"
#include "row_name.h"

namespace payload {
namespace {

using vandrel::test_support::Corpus;
using vandrel::test_support::DocumentKind;
using vandrel::test_support::kDocumentKinds;

const char* ResultName(PrettyResult result) {
  switch (result) {
    case PrettyResult::kDone:
      return "done";
    case PrettyResult::kNotJson:
      return "not JSON";
    case PrettyResult::kTooDeep:
      return "too deep";
  }
  return "?";
}

std::string Indent(size_t depth) { return std::string(2 * depth, ' '); }

// `depth` arrays (or objects of one member "k") around `inner`, as text and
// as the indenter writes them when `inner` is a scalar or empty.
std::string Nested(size_t depth, bool objects, const std::string& inner) {
  std::string text;
  for (size_t i = 0; i < depth; ++i) text += objects ? "{\"k\":" : "[";
  text += inner;
  text.append(depth, objects ? '}' : ']');
  return text;
}
std::string NestedIndented(size_t depth, bool objects, const std::string& inner) {
  std::string text;
  for (size_t i = 0; i < depth; ++i) {
    text += objects ? "{\n" : "[\n";
    text += Indent(i + 1);
    if (objects) text += "\"k\": ";
  }
  text += inner;
  for (size_t i = depth; i-- > 0;) {
    text += '\n';
    text += Indent(i);
    text += objects ? '}' : ']';
  }
  return text;
}

struct PrettyCase {
  const char* name;
  std::string text;
  PrettyResult result;
  std::string pretty;  // when done
};

class PrettyJsonTest : public vandrel::test_support::RowTest<PrettyCase> {};

TEST_P(PrettyJsonTest, WritesOrRefuses) {
  const PrettyCase& row = GetParam();
  std::string out = "left over";
  const PrettyResult result = PrettyJson(row.text.data(), row.text.size(), &out);
  ASSERT_STREQ(ResultName(result), ResultName(row.result));
  if (result == PrettyResult::kDone) {
    EXPECT_EQ(out, row.pretty);
  }
}

constexpr auto kDone = PrettyResult::kDone;
constexpr auto kNotJson = PrettyResult::kNotJson;
constexpr auto kTooDeep = PrettyResult::kTooDeep;
constexpr size_t kMax = kMaxPrettyDepth;

// clang-format off
INSTANTIATE_TEST_SUITE_P(Layout, PrettyJsonTest, testing::Values(
    PrettyCase{"Object", R"({"a":1})", kDone, "{\n  \"a\": 1\n}"},
    PrettyCase{"MembersInOrder", R"({"z":1,"a":[true,false,null],"m":{"k":"v","b":-2}})", kDone,
               "{\n  \"z\": 1,\n  \"a\": [\n    true,\n    false,\n    null\n  ],\n"
               "  \"m\": {\n    \"k\": \"v\",\n    \"b\": -2\n  }\n}"},
    PrettyCase{"EmptyContainers", R"({"a":[],"b":{ },"c":[[ ],{}]})", kDone,
               "{\n  \"a\": [],\n  \"b\": {},\n  \"c\": [\n    [],\n    {}\n  ]\n}"},
    PrettyCase{"EmptyAlone", " [ \n] ", kDone, "[]"},
    PrettyCase{"DuplicatesKept", R"({"d":1,"d":[2],"d":{}})", kDone,
               "{\n  \"d\": 1,\n  \"d\": [\n    2\n  ],\n  \"d\": {}\n}"},
    PrettyCase{"BlanksDropped", " \r\n{ \"a\" :\t[ 1 , 2 ] ,\"b\"\n:\"\"}\n", kDone,
               "{\n  \"a\": [\n    1,\n    2\n  ],\n  \"b\": \"\"\n}"},
    PrettyCase{"StringAlone", R"("just a string")", kDone, R"("just a string")"},
    PrettyCase{"NumbersAsWritten", "[1.0,-0.5e+10,1E400,0,-0,1e-7]", kDone,
               "[\n  1.0,\n  -0.5e+10,\n  1E400,\n  0,\n  -0,\n  1e-7\n]"},
    PrettyCase{"LiteralsAlone", "  null\t", kDone, "null"},
    PrettyCase{"AsciiEscapesAsWritten", R"(["\/\"\\\b\f\n\r\t\u001f\u0041\u007F"])", kDone,
               "[\n  \"\\/\\\"\\\\\\b\\f\\n\\r\\t\\u001f\\u0041\\u007F\"\n]"},
    PrettyCase{"OtherEscapesDecoded", R"(["\u00e9\u4e2d\uD83D\uDE00 \u00a0\uFFFF"])", kDone,
               "[\n  \"\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80 \xc2\xa0\xef\xbf\xbf\"\n]"},
    PrettyCase{"C1AndLoneHalvesStayEscapes", R"({"\ud800":"x\udc00","c":"\uDBFF\u0041\u0085\u009F\ud800\ud800"})",
               kDone, "{\n  \"\\ud800\": \"x\\udc00\",\n  \"c\": \"\\uDBFF\\u0041\\u0085\\u009F\\ud800\\ud800\"\n}"},
    PrettyCase{"Utf8AsItself", "{\"\xe4\xb8\xad\":\"\xc3\xa9 \xf0\x9f\x98\x80 \xf4\x8f\xbf\xbf \x7f\"}", kDone,
               "{\n  \"\xe4\xb8\xad\": \"\xc3\xa9 \xf0\x9f\x98\x80 \xf4\x8f\xbf\xbf \x7f\"\n}"}),
    vandrel::test_support::RowName());

INSTANTIATE_TEST_SUITE_P(NotJson, PrettyJsonTest, testing::Values(
    PrettyCase{"Empty", "", kNotJson, ""},
    PrettyCase{"Blanks", " \n\t", kNotJson, ""},
    PrettyCase{"PlainText", "not json", kNotJson, ""},
    PrettyCase{"CutShort", R"({"a":1)", kNotJson, ""},
    PrettyCase{"CutAfterColon", R"({"a":)", kNotJson, ""},
    PrettyCase{"CutInString", R"(["ab)", kNotJson, ""},
    PrettyCase{"TrailingCommaInObject", R"({"a":1,})", kNotJson, ""},
    PrettyCase{"TrailingCommaInArray", "[1, ]", kNotJson, ""},
    PrettyCase{"LeadingComma", "[,1]", kNotJson, ""},
    PrettyCase{"MissingComma", "[1 2]", kNotJson, ""},
    PrettyCase{"MissingColon", R"({"a" 1})", kNotJson, ""},
    PrettyCase{"WrongCloser", R"({"a":1])", kNotJson, ""},
    PrettyCase{"TwoValues", R"({"a":1} {})", kNotJson, ""},
    PrettyCase{"BareName", "{a:1}", kNotJson, ""},
    PrettyCase{"NumberKey", "{1:1}", kNotJson, ""},
    PrettyCase{"SingleQuotes", "{'a':1}", kNotJson, ""},
    PrettyCase{"LeadingZero", "01", kNotJson, ""},
    PrettyCase{"BarePoint", "[1.]", kNotJson, ""},
    PrettyCase{"PlusSign", "+1", kNotJson, ""},
    PrettyCase{"NaN", "[NaN]", kNotJson, ""},
    PrettyCase{"CutLiteral", "tru", kNotJson, ""},
    PrettyCase{"CapitalLiteral", "True", kNotJson, ""},
    PrettyCase{"Comment", R"({"a":1}/*c*/)", kNotJson, ""},
    PrettyCase{"ByteOrderMark", "\xef\xbb\xbf{}", kNotJson, ""},
    PrettyCase{"FormFeedAsBlank", "\f[]", kNotJson, ""},
    PrettyCase{"RawControlInString", "[\"\x01\"]", kNotJson, ""},
    PrettyCase{"RawTabInKey", "{\"\t\":1}", kNotJson, ""},
    PrettyCase{"RawNulInString", std::string("[\"\0\"]", 5), kNotJson, ""},
    PrettyCase{"BadEscape", R"(["\x"])", kNotJson, ""},
    PrettyCase{"ShortUnicodeEscape", R"("\u12")", kNotJson, ""},
    PrettyCase{"NonHexUnicodeEscape", R"("\u12g4")", kNotJson, ""},
    PrettyCase{"EscapeAtTheEnd", "\"\\", kNotJson, ""},
    PrettyCase{"NotUtf8", "\"\xff\"", kNotJson, ""},
    PrettyCase{"ContinuationAlone", "\"\x80\"", kNotJson, ""},
    PrettyCase{"OverlongUtf8", "\"\xc0\xaf\"", kNotJson, ""},
    PrettyCase{"OverlongThreeBytes", "\"\xe0\x9f\xbf\"", kNotJson, ""},
    PrettyCase{"SurrogateInUtf8", "\"\xed\xa0\x80\"", kNotJson, ""},
    PrettyCase{"AboveU10FFFF", "\"\xf4\x90\x80\x80\"", kNotJson, ""},
    PrettyCase{"Utf8CutByQuote", "\"\xe4\xb8\"", kNotJson, ""},
    PrettyCase{"Utf8CutByTheEnd", "\"\xe4\xb8", kNotJson, ""},
    PrettyCase{"BadUtf8InKey", "{\"\xc3\":1}", kNotJson, ""}),
    vandrel::test_support::RowName());

// A container opened inside kMaxPrettyDepth containers is too deep, even an
// empty one, whatever follows it; a scalar there is indented.
INSTANTIATE_TEST_SUITE_P(Depth, PrettyJsonTest, testing::Values(
    PrettyCase{"ScalarInsideTheLimitOfArrays", Nested(kMax, false, "1"), kDone, NestedIndented(kMax, false, "1")},
    PrettyCase{"ScalarInsideTheLimitOfObjects", Nested(kMax, true, "\"s\""), kDone,
               NestedIndented(kMax, true, "\"s\"")},
    PrettyCase{"EmptyArrayAtTheLimit", Nested(kMax - 1, false, "[]"), kDone, NestedIndented(kMax - 1, false, "[]")},
    PrettyCase{"EmptyObjectAtTheLimit", Nested(kMax - 1, true, "{}"), kDone, NestedIndented(kMax - 1, true, "{}")},
    PrettyCase{"EmptyArrayPastTheLimit", Nested(kMax, false, "[]"), kTooDeep, ""},
    PrettyCase{"EmptyObjectPastTheLimit", Nested(kMax, true, "{ }"), kTooDeep, ""},
    PrettyCase{"ArrayPastTheLimitInObjects", Nested(kMax, true, "[1]"), kTooDeep, ""},
    PrettyCase{"CutPastTheLimit", std::string(kMax + 1, '['), kTooDeep, ""},
    PrettyCase{"BrokenPastTheLimit", std::string(kMax, '[') + "[x", kTooDeep, ""},
    PrettyCase{"PastTheLimitAfterAComma", Nested(kMax, false, "1,[]"), kTooDeep, ""},
    PrettyCase{"BrokenAtTheLimit", Nested(kMax, false, "x"), kNotJson, ""},
    PrettyCase{"CutAtTheLimit", std::string(kMax, '[') + "1", kNotJson, ""},
    PrettyCase{"FarPastTheLimit", std::string(100000, '[') + std::string(100000, ']'), kTooDeep, ""}),
    vandrel::test_support::RowName());
// clang-format on

// FNV-1a, 64 bits: a digest of the indenter's verdicts and output bytes.
void Digest(const std::string& bytes, uint64_t* hash) {
  for (const char c : bytes) {
    *hash ^= static_cast<unsigned char>(c);
    *hash *= 0x100000001b3u;
  }
}

struct KindDigest {
  DocumentKind kind;
  uint64_t digest;
};

// Over the corpus of seed kSeed, first kDocuments documents: per kind, the
// digest of (verdict, output) that the indenter's own loop gave (this file
// built against tools/payload/pretty_json.cpp of commit 13d2974). A change
// to the corpus changes them: capture them again from that build.
constexpr uint64_t kSeed = 24;
constexpr size_t kDocuments = 6000;
constexpr KindDigest kOldIndenter[] = {
    {DocumentKind::kPlane, 0x08c7a07d4a9032d6u},   {DocumentKind::kValue, 0xa765d93e18596973u},
    {DocumentKind::kStyled, 0x42a60d16a4101688u},  {DocumentKind::kStrict, 0xae6b16ec0df53a92u},
    {DocumentKind::kAstral, 0xc1bb6ebfb5a38fc7u},  {DocumentKind::kDeep, 0x66317670bd263c00u},
    {DocumentKind::kMutated, 0x04ee15c8c08f8cdcu}, {DocumentKind::kBytes, 0xd95776a2e072fe22u},
};

TEST(PrettyJsonCorpusTest, WritesTheBytesOfTheIndentersOwnLoop) {
#if !defined(__x86_64__) || defined(__clang__)
  // The corpus's documents depend on the compiler and the target (the order
  // in which its generator's calls in one expression are made, the target's
  // floating point and libm): arm64's and clang's differ. The digests hold
  // for g++ on x86-64, where they were captured; the table above runs
  // everywhere.
  GTEST_SKIP() << "digests captured with g++ on x86-64";
#endif
  uint64_t digests[kDocumentKinds];
  for (uint64_t& digest : digests) digest = 0xcbf29ce484222325u;
  Corpus corpus(kSeed);
  std::string out;
  for (size_t i = 0; i < kDocuments; ++i) {
    const auto document = corpus.Next();
    const PrettyResult result = PrettyJson(document.text.data(), document.text.size(), &out);
    uint64_t* digest = &digests[static_cast<int>(document.kind)];
    Digest(std::string(1, static_cast<char>('0' + static_cast<int>(result))), digest);
    if (result == PrettyResult::kDone) Digest(out, digest);
  }
  for (const KindDigest& row : kOldIndenter) {
    EXPECT_EQ(digests[static_cast<int>(row.kind)], row.digest)
        << vandrel::test_support::KindName(row.kind) << ": 0x" << std::hex
        << digests[static_cast<int>(row.kind)];
  }
}

}  // namespace
}  // namespace payload
