// The depth pre-scan of a text: rows with their levels and the stack along
// the costliest path, and jsoncpp's own reader as the oracle of the one
// property that matters, that the scan never finds fewer levels than the
// reader opens.
#include "jsontext/json_nesting.h"

#include <json/json.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "nested_json.h"
#include "row_name.h"

namespace {

using namespace std::string_literals;

// An array level costs 1, an object level 1000: the stack names the path.
constexpr vandrel::LevelCosts kCosts{1, 1000};

struct TextCase {
  const char* name;
  std::string text;
  std::size_t levels;
  std::size_t stack;
};

void PrintTo(const TextCase& row, std::ostream* out) { *out << row.name; }

class TextNestingTest : public testing::TestWithParam<TextCase> {};

TEST_P(TextNestingTest, CountsWhatTheReaderOpens) {
  const vandrel::JsonNesting nesting = vandrel::TextNesting(GetParam().text, kCosts);
  EXPECT_EQ(nesting.levels, GetParam().levels);
  EXPECT_EQ(nesting.stack, GetParam().stack);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Texts, TextNestingTest,
    testing::Values(
        TextCase{"Empty", "", 0, 0}, TextCase{"Scalar", "1", 0, 0}, TextCase{"EmptyArray", "[]", 1, 1},
        TextCase{"EmptyObject", "{}", 1, 1000}, TextCase{"Siblings", "[[],[[]]]", 3, 3},
        TextCase{"ObjectArrayObject", R"({"a":[{}]})", 3, 2001},
        // Of two paths the costlier counts, not the deeper.
        TextCase{"CostliestPath", R"([[[[[]]]],{"a":{"a":{}}}])", 5, 3001},
        TextCase{"BracketsInStrings", R"(["[[[[", "]]", "{{"])", 1, 1},
        TextCase{"EscapedQuoteInString", R"(["\"[[", "x"])", 1, 1},
        TextCase{"EscapedBackslashEndsString", R"(["\\", []])", 2, 2},
        TextCase{"BackslashBeforeEscapedQuote", R"(["\\\"[[", []])", 2, 2},
        TextCase{"BlockComment", "[/* [[ */]", 1, 1}, TextCase{"LineComment", "[// [[\n]", 1, 1},
        TextCase{"LineCommentEndsAtCarriageReturn", "[// [[\r[]]", 2, 2},
        TextCase{"StarSlashRightAfterOpeningDoesNotClose", "[/*/ [ */]", 1, 1},
        TextCase{"EmptyBlockComment", "[/**/[]]", 2, 2},
        TextCase{"QuoteInCommentStartsNoString", "[/* \" */ [] /* \" */]", 2, 2},
        TextCase{"CommentMarksInString", R"(["/*", [], "//", []])", 2, 2},
        // The reader stops at a '/' that starts no comment; the scan goes on.
        TextCase{"SlashStartingNoComment", "[/ [[]]", 3, 3},
        TextCase{"StrayClosersFirst", "]]}[[", 2, 2},
        TextCase{"UnterminatedString", R"(["[[[)", 1, 1},
        TextCase{"UnterminatedComment", "[/* [[[", 1, 1},
        TextCase{"ByteOrderMark", "\xEF\xBB\xBF[[]]", 2, 2},
        TextCase{"NulByte", "[\0[]]"s, 2, 2},
        TextCase{"TextAfterTheValue", "[] [[[]]]", 3, 3},
        // The reader opens no more than 1000 levels: deeper ones cost nothing.
        TextCase{"BeyondTheLimit", std::string(1500, '['), 1500, 1000},
        TextCase{"ObjectAtTheLimit", std::string(999, '[') + std::string(501, '{'), 1500, 999 + 1000}),
    vandrel::test_support::RowName());
// clang-format on

// The same settings as ToolKit's reader, with the given limit of levels.
std::unique_ptr<Json::CharReader> ReaderWithLimit(std::size_t limit) {
  Json::CharReaderBuilder builder;
  builder["collectComments"] = false;
  builder["stackLimit"] = static_cast<Json::UInt>(limit);
  return std::unique_ptr<Json::CharReader>(builder.newCharReader());
}

// The reader's own check: allowed the scanned levels plus the innermost
// value, it never reaches its limit.
void ExpectReaderStaysWithin(const std::string& text) {
  const std::size_t levels = vandrel::TextNesting(text, kCosts).levels;
  const auto reader = ReaderWithLimit(levels + 1);
  Json::Value value;
  try {
    reader->parse(text.data(), text.data() + text.size(), &value, nullptr);
  } catch (const Json::RuntimeError& error) {
    ADD_FAILURE() << "scanned " << levels << " levels in " << testing::PrintToString(text) << ": "
                  << error.what();
  }
}

// Texts made of the bytes that change how the reader sees the rest: quotes,
// backslashes, comment marks, line ends, brackets.
TEST(TextNestingOracleTest, NeverFewerLevelsThanTheReaderOpens) {
  static const char* const kPieces[] = {
      "[",  "]", "{", "}", "\"", "\\",     "/",  "*",  "/*", "*/",      "//",      "\n",
      "\r", " ", ",", ":", "1",  "\"a\":", "[]", "{}", "\0", R"("\"")", R"("\\")", R"(\\\")"};
  std::mt19937 random(20240611);
  for (int i = 0; i < 40000; ++i) {
    std::string text;
    const std::size_t pieces = random() % 40;
    for (std::size_t p = 0; p < pieces; ++p) {
      const char* piece = kPieces[random() % (sizeof kPieces / sizeof kPieces[0])];
      text += *piece == '\0' ? std::string(1, '\0') : std::string(piece);
    }
    ExpectReaderStaysWithin(text);
    if (HasFailure()) return;
  }
}

// Well-formed deep texts, each cut and spliced with a byte that matters.
TEST(TextNestingOracleTest, NeverFewerLevelsInDamagedDeepTexts) {
  using vandrel::test_support::NestedText;
  using vandrel::test_support::Shape;
  std::mt19937 random(7);
  for (const Shape shape : {Shape::kArrays, Shape::kObjects, Shape::kMixed}) {
    vandrel::test_support::TextStyle style;
    style.lenient = true;
    style.leaf = R"("s\"[{")";
    const std::string whole = NestedText(shape, 60, style);
    for (int i = 0; i < 3000; ++i) {
      std::string text = whole;
      const std::size_t at = random() % text.size();
      text.insert(at, 1, "\"\\/*\n["[random() % 6]);
      text.erase(random() % text.size(), random() % 3);
      ExpectReaderStaysWithin(text);
      if (HasFailure()) return;
    }
  }
}

}  // namespace
