#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

#include "host/tool_kit.h"
#include "row_name.h"

namespace {

struct IntCase {
  const char* name;
  std::string text;
  int32_t value;
};

class String2IntTest : public vandrel::test_support::RowTest<IntCase> {};

// Reading one int from a stream is the rule; the stream is the oracle.
TEST_P(String2IntTest, ReadsLikeAStream) {
  const IntCase& c = GetParam();
  // The zero matters for empty text: the stream fails before it tries to parse a number and leaves
  // the variable untouched.
  int32_t streamed = 0;
  std::istringstream(c.text) >> streamed;
  EXPECT_EQ(streamed, c.value) << "row disagrees with the stream";
  EXPECT_EQ(ToolKit::String2Int(c.text), c.value);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Texts, String2IntTest,
    testing::Values(IntCase{"Plain", "42", 42},
                    IntCase{"BlanksThenNegative", "  -7", -7},
                    IntCase{"PlusSign", "+5", 5},
                    IntCase{"DigitsThenLetters", "12abc", 12},
                    IntCase{"Letters", "abc", 0},
                    IntCase{"Empty", "", 0},
                    IntCase{"MinusAlone", "-", 0},
                    IntCase{"SignThenBlank", "- 3", 0},
                    IntCase{"TwoSigns", "+-3", 0},
                    IntCase{"OtherBlanks", "\t\n\v\f\r 8", 8},
                    IntCase{"LeadingZeros", "007", 7},
                    IntCase{"HexPrefixStopsAtX", "0x1f", 0},
                    IntCase{"FractionIgnored", "3.9", 3},
                    IntCase{"SecondNumberIgnored", "1 2", 1},
                    IntCase{"Largest", "2147483647", 2147483647},
                    IntCase{"Smallest", "-2147483648", -2147483647 - 1},
                    IntCase{"JustAboveRange", "2147483648", 2147483647},
                    IntCase{"JustBelowRange", "-2147483649", -2147483647 - 1},
                    IntCase{"ElevenNines", "99999999999", 2147483647},
                    IntCase{"MinusElevenNines", "-99999999999", -2147483647 - 1},
                    IntCase{"ManyDigits", std::string(400, '9'), 2147483647}),
    vandrel::test_support::RowName());
// clang-format on

struct ArrayDeleter {
  // Matches a buffer made with new char[]; releasing malloc'd memory this way would be undefined.
  void operator()(char* p) const { delete[] p; }
};
using Reversed = std::unique_ptr<char[], ArrayDeleter>;

struct ReverseCase {
  const char* name;
  // A plain pointer, since a std::string could not carry the null row.
  const char* text;
  std::string reversed;
};

class StrReverseTest : public vandrel::test_support::RowTest<ReverseCase> {};

TEST_P(StrReverseTest, ReversesBytes) {
  const Reversed reversed(ToolKit::StrReverse(GetParam().text));
  // Stops the row here, because building a std::string from null is undefined. The null input must
  // also yield an empty text, not a null pointer.
  ASSERT_NE(reversed, nullptr);
  EXPECT_EQ(std::string(reversed.get()), GetParam().reversed);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Texts, StrReverseTest,
    testing::Values(ReverseCase{"Odd", "abc", "cba"},
                    ReverseCase{"Even", "abcd", "dcba"},
                    ReverseCase{"Two", "ab", "ba"},
                    ReverseCase{"One", "a", "a"},
                    ReverseCase{"Empty", "", ""},
                    ReverseCase{"Null", nullptr, ""},
                    ReverseCase{"StopsAtZeroByte", "ab\0cd", "ba"},
                    ReverseCase{"MultiByteCharacterBytesReversed", "x\xC3\xA9", "\xA9\xC3x"}),
    vandrel::test_support::RowName());
// clang-format on

}  // namespace
