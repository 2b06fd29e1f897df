// The sealed text for callers that do not hold it as a C text: its length
// before sealing (the check that refuses a result no Java string can hold)
// and opening it piece by piece, as parseJob does from a Java string.
#include "crypto/sealed_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "codec/hex_core.h"
#include "crypto/aes_utils.h"
#include "row_name.h"

namespace {

struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};
using Text = std::unique_ptr<char, FreeDeleter>;

const auto* const kKey = reinterpret_cast<const unsigned char*>("0123456789abcdefXYZ");
constexpr size_t kMaxJavaString = 0x7FFFFFFF;
constexpr size_t kMaxSize = std::numeric_limits<size_t>::max();

TEST(SealedTextLength, IsTheLengthEncryptGives) {
  for (size_t length = 0; length <= 100; ++length) {
    const std::string text(length, 'a');
    const Text sealed(AesUtils::Encrypt(text.c_str(), kKey));
    ASSERT_NE(sealed, nullptr);
    EXPECT_EQ(vandrel::SealedTextLength(length), std::strlen(sealed.get())) << length;
  }
}

struct FitCase {
  const char* name;
  size_t length;
  size_t limit;
  bool fits;
};

class SealedTextFitsTest : public vandrel::test_support::RowTest<FitCase> {};

TEST_P(SealedTextFitsTest, RefusesOnlyWhatExceedsTheLimit) {
  const FitCase& row = GetParam();
  EXPECT_EQ(vandrel::SealedTextFits(row.length, row.limit), row.fits);
}

// 1073741807 bytes pad to 1073741808 and seal to 2147483616 characters, the
// longest sealed text below 2^31 - 1; one byte more pads to 2^30 and seals
// to 2^31 characters.
INSTANTIATE_TEST_SUITE_P(
    Boundaries, SealedTextFitsTest,
    testing::Values(FitCase{"EmptyTextIsOneBlock", 0, 32, true},
                    FitCase{"EmptyTextNeedsThirtyTwo", 0, 31, false},
                    FitCase{"FifteenBytesFitThirtyTwo", 15, 32, true},
                    FitCase{"SixteenBytesNeedTwoBlocks", 16, 63, false},
                    FitCase{"ThirtyOneBytesFitSixtyFour", 31, 64, true},
                    FitCase{"ThirtyTwoBytesExceedSixtyFour", 32, 64, false},
                    FitCase{"LongestForAJavaString", 1073741807, kMaxJavaString, true},
                    FitCase{"OneByteMoreForAJavaString", 1073741808, kMaxJavaString, false},
                    FitCase{"OverflowingTheCount", kMaxSize - 40, kMaxSize, false},
                    FitCase{"LargestLength", kMaxSize, kMaxSize, false}),
    vandrel::test_support::RowName());

TEST(SealedTextLength, IsEmptyWhereTheCountOverflows) {
  EXPECT_FALSE(vandrel::SealedTextLength(kMaxSize).has_value());
  EXPECT_EQ(vandrel::SealedTextLength(1073741808), size_t{1} << 31);
}

// A sealed text held as UTF-16 units, read the way parseJob reads a Java
// string; records each piece asked for, and can fail as the JVM might.
struct Units {
  explicit Units(const std::string& hex, bool failing = false)
      : text(hex.begin(), hex.end()), fail(failing) {}
  std::u16string text;
  bool fail;
  mutable std::vector<std::pair<size_t, size_t>> asked;
};

bool ReadUnits(const void* source, size_t first, size_t count, uint8_t* out) {
  const auto& units = *static_cast<const Units*>(source);
  units.asked.emplace_back(first, count);
  if (units.fail) return false;
  return vandrel::HexDecodeTo(units.text.data() + first, count / 2, out);
}

std::string OpenUnits(const Units& units) {
  const Text plain(vandrel::OpenSealedText(units.text.size(), ReadUnits, &units, kKey));
  EXPECT_NE(plain, nullptr);
  return plain ? plain.get() : "<null>";
}

// Whatever AesUtils::Decrypt makes of a C text, OpenSealedText makes of the
// same characters read piece by piece.
TEST(OpenSealedText, OpensEveryTextAsDecryptDoes) {
  std::mt19937 random(5);
  std::vector<std::string> texts = {
      "", "0", "00", "zz", std::string(32, 'g'), std::string(31, '0')};
  for (const size_t length : {size_t{0}, size_t{15}, size_t{16}, size_t{17}, size_t{100}}) {
    std::string plain(length, '\0');
    for (char& c : plain) c = static_cast<char>('a' + random() % 26);
    const Text sealed(AesUtils::Encrypt(plain.c_str(), kKey));
    const std::string hex = sealed.get();
    texts.push_back(hex);
    texts.push_back(hex + "0a");                      // not a whole block after
    texts.push_back(hex + "zz");                      // not hex after the blocks
    texts.push_back(hex.substr(1));                   // odd
    texts.push_back(hex.substr(0, hex.size() - 32));  // a block short
    std::string broken = hex;
    broken[hex.size() / 2] = 'x';
    texts.push_back(broken);
  }
  for (const std::string& hex : texts) {
    const Text expected(AesUtils::Decrypt(hex.c_str(), kKey));
    ASSERT_NE(expected, nullptr);
    const Units units(hex);
    EXPECT_EQ(OpenUnits(units), expected.get()) << hex;
    for (const auto& [first, count] : units.asked) {
      EXPECT_EQ(count % 2, 0u) << hex;
      EXPECT_LE(first + count, hex.size()) << hex;
    }
  }
}

TEST(OpenSealedText, AReaderThatFailsOpensToTheEmptyText) {
  const Text sealed(AesUtils::Encrypt("{\"code\":0}", kKey));
  const std::string hex = sealed.get();
  const Units units(hex, true);
  EXPECT_EQ(OpenUnits(units), "");
  EXPECT_FALSE(units.asked.empty());
}

TEST(OpenSealedText, AShortKeyOpensNothingAndReadsNothing) {
  const Units units("00112233445566778899aabbccddeeff");
  const Text plain(vandrel::OpenSealedText(units.text.size(), ReadUnits, &units,
                                           reinterpret_cast<const unsigned char*>("short")));
  ASSERT_NE(plain, nullptr);
  EXPECT_STREQ(plain.get(), "");
  EXPECT_TRUE(units.asked.empty());
}

}  // namespace
