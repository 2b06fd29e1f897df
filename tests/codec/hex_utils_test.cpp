#include "codec/hex_utils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "codec/hex_core.h"
#include "row_name.h"

namespace {

// The encoder's and decoder's results are given back with free, so they must come from malloc or
// its kin; unique_ptr's default deleter would call delete on them.
struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};
using Text = std::unique_ptr<char, FreeDeleter>;
using Bytes = std::unique_ptr<unsigned char, FreeDeleter>;

using ByteVector = std::vector<unsigned char>;

// "%02x" of every byte: an encoder we did not write.
std::string PrintfHex(const ByteVector& bytes) {
  std::string text;
  // Two digits and the zero byte snprintf writes after them.
  char pair[3];
  for (const unsigned char b : bytes) {
    std::snprintf(pair, sizeof pair, "%02x", b);
    text += pair;
  }
  return text;
}

struct EncodeCase {
  const char* name;
  ByteVector bytes;
  const char* expected;
};

class HexEncodeTest : public vandrel::test_support::RowTest<EncodeCase> {};

TEST_P(HexEncodeTest, EncodesLowerCaseHighNibbleFirst) {
  const EncodeCase& c = GetParam();
  Text text(HexUtils::HexEncode(c.bytes.data(), static_cast<uint32_t>(c.bytes.size())));
  ASSERT_NE(text, nullptr);
  // Comparing as C texts also needs the encoder to end its digits with a zero byte.
  EXPECT_STREQ(text.get(), c.expected);
}

// 0x1A must give "1a", not "a1", and 0x00 both its digits. The zeros inside the last row show that
// the count, not a zero byte, ends the input.
INSTANTIATE_TEST_SUITE_P(
    Cases, HexEncodeTest,
    testing::Values(EncodeCase{"ZeroMaxAndMixed", {0x00, 0xFF, 0x1A}, "00ff1a"},
                    EncodeCase{"OneByte", {0x7F}, "7f"},
                    EncodeCase{"LettersOnly", {0xAB, 0xCD, 0xEF}, "abcdef"},
                    EncodeCase{"ZerosInside", {0x01, 0x00, 0x00, 0x02}, "01000002"}),
    vandrel::test_support::RowName());

TEST(HexEncode, EveryByteValueMatchesPrintf) {
  ByteVector all(256);
  for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<unsigned char>(i);
  Text text(HexUtils::HexEncode(all.data(), static_cast<uint32_t>(all.size())));
  ASSERT_NE(text, nullptr);
  // Two digits for each of 256 bytes; a zero byte written among them would make strlen stop short.
  EXPECT_EQ(std::strlen(text.get()), 512u);
  EXPECT_EQ(text.get(), PrintfHex(all));
}

// In place, from the end: every length around the sixteen-byte groups and
// a few long ones, each byte value, the bytes after the digits untouched.
TEST(HexEncodeInPlace, WritesPrintfsDigitsOverTheBytes) {
  std::mt19937 random(11);
  std::vector<size_t> lengths;
  for (size_t length = 0; length <= 70; ++length) lengths.push_back(length);
  // Past whole groups of sixteen, 255 leaves 15 bytes, 256 none, 4097 one and 65545 nine.
  for (const size_t length : {255u, 256u, 4097u, 65536u + 9u}) lengths.push_back(length);
  constexpr size_t kGuard = 40;
  for (const size_t length : lengths) {
    SCOPED_TRACE(length);
    ByteVector bytes(length);
    for (auto& b : bytes) b = static_cast<unsigned char>(random());
    if (length >= 256) {
      for (size_t i = 0; i < 256; ++i) bytes[i] = static_cast<unsigned char>(i);
    }
    // The input fills the front of a buffer with room for its digits. Written from the front, the
    // digits of byte 0 would cover byte 1 before it was read, which is why the encoder has to
    // start at the end.
    ByteVector buffer(2 * length + kGuard, 0xA5);
    std::copy(bytes.begin(), bytes.end(), buffer.begin());
    vandrel::HexEncodeInPlace(buffer.data(), length);
    EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(2 * length)),
              PrintfHex(bytes));
    // With length 0 the buffer is the guard alone, and it must come back unchanged.
    EXPECT_EQ(ByteVector(buffer.end() - kGuard, buffer.end()), ByteVector(kGuard, 0xA5));
  }
}

TEST(HexEncode, NullDataOrZeroCountGivesNull) {
  // A real byte, so that in the second call the count of zero is the only reason for null.
  const unsigned char byte = 0x41;
  EXPECT_EQ(HexUtils::HexEncode(nullptr, 4), nullptr);
  EXPECT_EQ(HexUtils::HexEncode(&byte, 0), nullptr);
}

struct DecodeCase {
  const char* name;
  const char* text;
  std::optional<ByteVector> expected;  // nullopt: the decoder gives null
};

class HexDecodeTest : public vandrel::test_support::RowTest<DecodeCase> {};

TEST_P(HexDecodeTest, DecodesOrRejects) {
  const DecodeCase& c = GetParam();
  Bytes bytes(HexUtils::HexDecode(c.text));
  if (!c.expected) {
    EXPECT_EQ(bytes, nullptr);
    return;
  }
  ASSERT_NE(bytes, nullptr);
  // The decoder returns no length, so it is taken from the text: "DeadBEEF" has 8 digits, n is 4,
  // and the closing zero stands at index 4, one past the data.
  const size_t n = std::strlen(c.text) / 2;
  ASSERT_EQ(n, c.expected->size());
  EXPECT_EQ(ByteVector(bytes.get(), bytes.get() + n), *c.expected);
  EXPECT_EQ(bytes.get()[n], 0) << "terminating zero byte";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, HexDecodeTest,
    testing::Values(
        DecodeCase{"ZeroByte", "00", ByteVector{0x00}},
        DecodeCase{"UpperCaseDigit", "0A", ByteVector{0x0A}},
        DecodeCase{"LowerCaseDigit", "0a", ByteVector{0x0A}},
        DecodeCase{"MixedCase", "DeadBEEF", ByteVector{0xDE, 0xAD, 0xBE, 0xEF}},
        DecodeCase{"AllDigits", "0123456789abcdefABCDEF",
                   ByteVector{0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF, 0xAB, 0xCD, 0xEF}},
        DecodeCase{"ZerosInside", "ff0000ff", ByteVector{0xFF, 0x00, 0x00, 0xFF}},
        DecodeCase{"OddLength", "abc", std::nullopt},
        DecodeCase{"OneDigit", "a", std::nullopt},
        DecodeCase{"Empty", "", std::nullopt},
        DecodeCase{"LowNotHex", "0g", std::nullopt},
        DecodeCase{"BothNotHex", "zz", std::nullopt},
        DecodeCase{"HighNotHex", "g0", std::nullopt},
        DecodeCase{"BadDigitInLastPair", "00112x", std::nullopt},
        DecodeCase{"JustPastDigits", "/:@G`g", std::nullopt},  // neighbours of 0-9, A-F, a-f
        DecodeCase{"Space", "0 ", std::nullopt},
        DecodeCase{"HighBitBytes", "\xc3\xa9", std::nullopt}),
    vandrel::test_support::RowName());
// clang-format on

TEST(HexDecode, NullTextGivesNull) { EXPECT_EQ(HexUtils::HexDecode(nullptr), nullptr); }

TEST(HexDecode, RoundTripsEncodedBytesOfManyLengths) {
  std::mt19937 random(1234);
  for (size_t length : {1u, 2u, 15u, 16u, 17u, 255u, 4096u}) {
    SCOPED_TRACE(length);
    ByteVector bytes(length);
    // At least a quarter of the bytes are zero on average, as a decoded zero must not be taken for
    // the end.
    for (auto& b : bytes) b = static_cast<unsigned char>(random() % 4 == 0 ? 0 : random());
    Text text(HexUtils::HexEncode(bytes.data(), static_cast<uint32_t>(bytes.size())));
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(text.get(), PrintfHex(bytes));
    Bytes back(HexUtils::HexDecode(text.get()));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(ByteVector(back.get(), back.get() + length), bytes);
    EXPECT_EQ(back.get()[length], 0);
  }
}

// Long texts go through the decoder sixteen bytes at a time: a non-digit
// anywhere in them, and digits of either case, must still be seen.
TEST(HexDecode, LongTextWithOneNonDigitAnywhereGivesNull) {
  const std::string valid = "00112233445566778899aabbccddeeffAABBCCDDEEFF0123456789abcdef0123";
  ASSERT_EQ(valid.size(), 64u);
  // 64 positions with 9 characters each make 576 texts, each with exactly one fault.
  for (size_t at = 0; at < valid.size(); ++at) {
    for (const char bad : {'/', ':', '@', 'G', '`', 'g', ' ', '\x80', '\xff'}) {
      std::string text = valid;
      text[at] = bad;
      EXPECT_EQ(Bytes(HexUtils::HexDecode(text.c_str())), nullptr)
          << "position " << at << ", code " << static_cast<int>(static_cast<unsigned char>(bad));
    }
  }
}

TEST(HexDecode, LongMixedCaseTextsMatchPrintf) {
  std::mt19937 random(99);
  // Counts of bytes, so the texts are twice as long: 31 bytes make 62 digits, three groups of
  // sixteen and 14 left over, and 33 bytes leave 2.
  for (size_t length : {16u, 31u, 32u, 33u, 100u, 1000u}) {
    SCOPED_TRACE(length);
    ByteVector bytes(length);
    for (auto& b : bytes) b = static_cast<unsigned char>(random());
    std::string text = PrintfHex(bytes);
    for (char& c : text) {
      // Changes only letters; toupper leaves 0 to 9 as they are.
      if (random() % 2 == 0) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    Bytes back(HexUtils::HexDecode(text.c_str()));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(ByteVector(back.get(), back.get() + length), bytes);
    EXPECT_EQ(back.get()[length], 0);
  }
}

// The digits of a Java string, in UTF-16 units: the bytes that printf's
// digits spell, and no byte at all when any unit is not a digit, also a unit
// whose low byte would be one ('0' + 0x100, or 0x8030 past the sign bit).
TEST(HexDecodeUtf16, DecodesLikePrintfAndRefusesEveryUnitBeyondAscii) {
  std::mt19937 random(7);
  ByteVector bytes(40);
  for (auto& b : bytes) b = static_cast<unsigned char>(random());
  const std::string text = PrintfHex(bytes);
  std::u16string units(text.begin(), text.end());
  ByteVector out(bytes.size());
  // The count is of bytes to write, 40, while the text has 80 units.
  ASSERT_TRUE(vandrel::HexDecodeTo(units.data(), bytes.size(), out.data()));
  EXPECT_EQ(out, bytes);
  for (size_t at = 0; at < units.size(); ++at) {
    // Cut to their low byte, 0x130 would pass for '0', 0x161 for 'a' and 0xFF41 for 'A'.
    for (const char16_t bad : {char16_t{0}, char16_t{'g'}, char16_t{0x130}, char16_t{0x161},
                               char16_t{0x8030}, char16_t{0xFF41}, char16_t{0xFFFF}}) {
      std::u16string broken = units;
      broken[at] = bad;
      EXPECT_FALSE(vandrel::HexDecodeTo(broken.data(), bytes.size(), out.data()))
          << "position " << at << ", unit " << static_cast<int>(bad);
    }
  }
}

// Every one of the 256 characters against strtol's reading of it.
TEST(Hex2Char, AgreesWithStrtolOnEveryCharacter) {
  for (int code = 0; code < 256; ++code) {
    const char c = static_cast<char>(code);
    const char single[2] = {c, '\0'};
    char* end = nullptr;
    const long expected = std::strtol(single, &end, 16);
    // strtol moves end only past digits it has read. A lone space or sign, or the empty text that
    // code 0 makes, leaves end at the start and so counts as no digit.
    const bool is_digit = end == single + 1;
    // No digit has the value 99, so finding it afterwards shows that nothing was stored.
    char value = 99;
    EXPECT_EQ(HexUtils::Hex2Char(c, &value), is_digit) << "code " << code;
    EXPECT_EQ(value, is_digit ? static_cast<char>(expected) : 99) << "code " << code;
  }
}

TEST(Hex2Char, FStoresFifteenAndGLeavesTheDestination) {
  char value = 0;
  EXPECT_TRUE(HexUtils::Hex2Char('F', &value));
  EXPECT_EQ(value, 15);
  EXPECT_FALSE(HexUtils::Hex2Char('G', &value));
  // Still the 15 that 'F' stored.
  EXPECT_EQ(value, 15);
}

// '7' is a valid digit, so only the null destination can make this false.
TEST(Hex2Char, NullDestinationIsFalse) { EXPECT_FALSE(HexUtils::Hex2Char('7', nullptr)); }

}  // namespace
