/*
 * Checks UrlUtils::UrlEncode and UrlDecode with tables of texts and with round trips. One table is
 * read in both directions; the other feeds the decoder alone, including escapes that are malformed
 * or cut short. The round trips then cover each byte value and random texts.
 */
#include "codec/url_utils.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "row_name.h"

namespace {

using namespace std::string_literals;

// The texts are std::string because the Nul row holds an embedded zero byte, which a plain C
// string would cut off.
struct UrlCase {
  const char* name;
  std::string plain;
  std::string encoded;
};

class UrlEncodeTest : public vandrel::test_support::RowTest<UrlCase> {};

TEST_P(UrlEncodeTest, Encodes) {
  EXPECT_EQ(UrlUtils::UrlEncode(GetParam().plain), GetParam().encoded);
}

TEST_P(UrlEncodeTest, DecodesTheEncodingBack) {
  EXPECT_EQ(UrlUtils::UrlDecode(GetParam().encoded), GetParam().plain);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, UrlEncodeTest,
    testing::Values(
        UrlCase{"Empty", "", ""},
        UrlCase{"SpaceAndAmpersand", "a b&c", "a+b%26c"},
        UrlCase{"Unreserved", "AZaz09-._~", "AZaz09-._~"},
        UrlCase{"HighByte", "\xe4", "%E4"},
        UrlCase{"Utf8ByteByByte", "\xe4\xb8\xad", "%E4%B8%AD"},
        UrlCase{"Nul", "a\0b"s, "a%00b"},
        UrlCase{"PlusPercentSlash", "+%/", "%2B%25%2F"},
        UrlCase{"ReservedMarks", "!*'();:@=$,?#[]", "%21%2A%27%28%29%3B%3A%40%3D%24%2C%3F%23%5B%5D"},
        UrlCase{"ControlAndDelete", "\t\n\x7f", "%09%0A%7F"},
        UrlCase{"UpperCaseEscapeDigits", "\xab\xcd\xef", "%AB%CD%EF"}),
    vandrel::test_support::RowName());
// clang-format on

struct DecodeCase {
  const char* name;
  std::string encoded;
  std::string plain;
};

// These rows run one way, since encoding does not always lead back: "%4a" decodes to 4 * 16 + 10 =
// 74, "J", but "J" encodes as itself. A percent sign needs two characters after it to count as an
// escape. In "%+" there is one, so the sign stays and the plus still becomes a space.
class UrlDecodeTest : public vandrel::test_support::RowTest<DecodeCase> {};

TEST_P(UrlDecodeTest, Decodes) {
  EXPECT_EQ(UrlUtils::UrlDecode(GetParam().encoded), GetParam().plain);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, UrlDecodeTest,
    testing::Values(
        DecodeCase{"LowerCaseEscape", "%4a", "J"},
        DecodeCase{"UpperCaseEscape", "%4A", "J"},
        DecodeCase{"EscapedPlusStaysPlus", "%2B", "+"},
        DecodeCase{"PlusIsSpace", "a+b", "a b"},
        DecodeCase{"LettersReadAsDigits", "%zz", "S"},  // 35 * 16 + 35 = 595 = 83 mod 256
        DecodeCase{"OtherCharactersReadAsCodeMinus48", "%%4", "T"},  // -11 * 16 + 4 = 84 mod 256
        DecodeCase{"EscapedNul", "a%00b", "a\0b"s},
        DecodeCase{"NulPassesThrough", "a\0b"s, "a\0b"s},
        DecodeCase{"PercentAlone", "%", "%"},
        DecodeCase{"PercentLast", "ab%", "ab%"},
        DecodeCase{"PercentSecondToLast", "ab%4", "ab%4"},
        DecodeCase{"PercentThenPlusAtEnd", "%+", "% "},
        DecodeCase{"EscapeEndingTheText", "ab%41", "abA"},
        DecodeCase{"EscapesBackToBack", "%41%42%43", "ABC"}),
    vandrel::test_support::RowName());
// clang-format on

TEST(UrlUtils, RoundTripsEveryByteValue) {
  std::string all;
  // The counter is an int because a char could not reach 256 and end the loop.
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  EXPECT_EQ(UrlUtils::UrlDecode(UrlUtils::UrlEncode(all)), all);
}

TEST(UrlUtils, RoundTripsRandomTexts) {
  std::mt19937 random(42);
  for (int round = 0; round < 200; ++round) {
    std::string text(random() % 64, '\0');
    for (char& c : text) c = static_cast<char>(random());
    const std::string encoded = UrlUtils::UrlEncode(text);
    // Checked apart from the round trip, which would not notice a raw space if the decoder passed
    // it through.
    EXPECT_EQ(encoded.find(' '), std::string::npos);
    EXPECT_EQ(UrlUtils::UrlDecode(encoded), text);
  }
}

}  // namespace
