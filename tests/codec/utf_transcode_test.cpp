/*
 * Holds the fast UTF-8 and UTF-16 converters to two standards: fixed rows of expected results, and
 * a reference implementation. The rows are applied to both the fast code and the reference, which
 * anchors the reference before the larger sweeps rely on it. Those sweeps place valid and broken
 * sequences at many offsets among ASCII, where vector code hands over to the code for single
 * characters. Small helpers wrap each converter with a buffer of its worst-case size. The last
 * tests cover the two ASCII helpers.
 */
#include "codec/utf_transcode.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "row_name.h"
#include "utf_reference.h"

namespace {

using vandrel::test_support::ReferenceModifiedUtf8;
using vandrel::test_support::ReferenceUtf16FromUtf8;
using vandrel::test_support::ReferenceUtf8FromUtf16;

// Taking ints lets callers write bytes such as 0xC3 in braces, where a signed char would be a
// narrowing error. Zero bytes are kept, because the string grows by push_back and not from a C
// string.
std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  for (const int value : values) bytes.push_back(static_cast<char>(value));
  return bytes;
}

// The fast decoder into a buffer of exactly the promised size, so that a
// write past it is an overflow the sanitizers see.
std::u16string Decode(const std::string& bytes) {
  // One unit per byte is the worst case: ASCII gives one for one, a four-byte sequence gives two
  // units, and a broken byte gives at most one replacement.
  std::vector<char16_t> out(bytes.size());
  const size_t count = vandrel::Utf16FromUtf8(bytes.data(), bytes.size(), out.data());
  EXPECT_LE(count, bytes.size());
  return std::u16string(out.data(), count);
}

std::string Encode(const std::u16string& units) {
  // Three bytes per unit is enough: a unit from 0x0800 up takes three, a surrogate pair takes four
  // for its two units, and a lone surrogate becomes a single question mark.
  std::vector<char> out(3 * units.size());
  const size_t size = vandrel::Utf8FromUtf16(units.data(), units.size(), out.data());
  EXPECT_LE(size, out.size());
  return std::string(out.data(), size);
}

std::string EncodeModified(const std::u16string& units) {
  // The same bound holds here, since modified UTF-8 writes each surrogate as three bytes of its
  // own and a zero unit as two.
  std::vector<char> out(3 * units.size());
  // The converter runs as an argument, so the buffer is filled before the string constructor
  // copies from it.
  return std::string(out.data(),
                     vandrel::ModifiedUtf8FromUtf16(units.data(), units.size(), out.data()));
}

// --- rows the JDK 17 gave (new String(bytes, UTF_8)); JavaTextTest asks the
// JDK again through JNI ---

struct DecodeRow {
  const char* name;
  std::string bytes;
  std::u16string units;
};

const char16_t R = 0xFFFD;

// The rows fix how many replacements a broken sequence gives. A valid beginning that is cut short
// gives one: E0 A0 becomes one R. Bytes that cannot belong together are replaced one by one: E0 80
// 80 becomes three. An encoded surrogate, ED A0 80, is the exception and gives one for its three
// bytes. In F0 90 80 C0 80 the cut sequence gives one R, and C0 and 80 one each.
class JdkDecodeTest : public vandrel::test_support::RowTest<DecodeRow> {};

TEST_P(JdkDecodeTest, GivesTheJdksUnits) {
  const DecodeRow& row = GetParam();
  EXPECT_EQ(Decode(row.bytes), row.units) << "fast";
  EXPECT_EQ(ReferenceUtf16FromUtf8(row.bytes), row.units) << "reference";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Rows, JdkDecodeTest,
    testing::Values(
        DecodeRow{"Ascii", "abc", u"abc"},
        DecodeRow{"TwoBytes", Bytes({0xC3, 0xA9}), u"\u00E9"},
        DecodeRow{"ThreeBytes", Bytes({0xE4, 0xB8, 0xAD}), u"\u4E2D"},
        DecodeRow{"FourBytes", Bytes({0xF0, 0x9F, 0x98, 0x80}), u"\U0001F600"},
        DecodeRow{"LastCodePoint", Bytes({0xF4, 0x8F, 0xBF, 0xBF}), u"\U0010FFFF"},
        DecodeRow{"UFFFF", Bytes({0xEF, 0xBF, 0xBF}), std::u16string(1, char16_t{0xFFFF})},
        DecodeRow{"Zero", std::string(1, '\0'), std::u16string(1, char16_t{0})},
        DecodeRow{"SurrogateIsOneReplacement", Bytes({0xED, 0xA0, 0x80}), {R}},
        DecodeRow{"SurrogateThenAscii", Bytes({0xED, 0xA0, 0x80, 'A'}), {R, 'A'}},
        DecodeRow{"SurrogateCutShort", Bytes({0xED, 0xA0}), {R}},
        DecodeRow{"SurrogateStartThenAscii", Bytes({0xED, 0xA0, 'A'}), {R, 'A'}},
        DecodeRow{"EdThenAscii", Bytes({0xED, 'A'}), {R, 'A'}},
        DecodeRow{"OverlongThree", Bytes({0xE0, 0x80, 0x80}), {R, R, R}},
        DecodeRow{"OverlongThreeCutShort", Bytes({0xE0, 0x80}), {R, R}},
        DecodeRow{"ThreeCutAfterTwo", Bytes({0xE0, 0xA0}), {R}},
        DecodeRow{"ThreeCutAfterOne", Bytes({0xE0}), {R}},
        DecodeRow{"FourCutAfterThree", Bytes({0xF0, 0x9F, 0x98}), {R}},
        DecodeRow{"FourCutThenAscii", Bytes({0xF0, 0x9F, 0x98, 'A'}), {R, 'A'}},
        DecodeRow{"FourBrokenAfterTwo", Bytes({0xF0, 0x9F, 'A', 'B'}), {R, 'A', 'B'}},
        DecodeRow{"OverlongFour", Bytes({0xF0, 0x80, 0x80, 0x80}), {R, R, R, R}},
        DecodeRow{"OverlongFourCutShort", Bytes({0xF0, 0x8F}), {R, R}},
        DecodeRow{"AboveLastCodePoint", Bytes({0xF4, 0x90, 0x80, 0x80}), {R, R, R, R}},
        DecodeRow{"AboveLastCutShort", Bytes({0xF4, 0x90}), {R, R}},
        DecodeRow{"F4CutShort", Bytes({0xF4, 0x80, 0x80}), {R}},
        DecodeRow{"F5", Bytes({0xF5, 0x80, 0x80, 0x80}), {R, R, R, R}},
        DecodeRow{"F7", Bytes({0xF7, 0xBF, 0xBF, 0xBF}), {R, R, R, R}},
        DecodeRow{"FiveBytes", Bytes({0xF8, 0x80, 0x80, 0x80, 0x80}), {R, R, R, R, R}},
        DecodeRow{"FF", Bytes({'a', 0xFF}), {'a', R}},
        DecodeRow{"OverlongTwoC0", Bytes({0xC0, 0x80}), {R, R}},
        DecodeRow{"OverlongTwoC1", Bytes({0xC1, 0xBF}), {R, R}},
        DecodeRow{"TwoCutShort", Bytes({0xC2}), {R}},
        DecodeRow{"TwoThenAscii", Bytes({0xC2, 'A'}), {R, 'A'}},
        DecodeRow{"StrayContinuations", Bytes({0x80, 0x80}), {R, R}},
        DecodeRow{"BrokenThenWhole", Bytes({0xE1, 0x80, 0xE1, 0x80, 0x80}), {R, u'\u1000'}},
        DecodeRow{"BrokenByNewLead", Bytes({0xF0, 0x90, 0x80, 0xC0, 0x80}), {R, R, R}},
        DecodeRow{"PairThenCut", Bytes({0xF0, 0x90, 0x80, 0x80, 0xF0, 0x90}),
                  {0xD800, 0xDC00, R}}),
    vandrel::test_support::RowName());
// clang-format on

struct EncodeRow {
  const char* name;
  std::u16string units;
  std::string bytes;
};

// An unpaired surrogate becomes a question mark, and scanning goes on with the next unit. In DBFF
// DBFF DC00 the first unit stands alone, and the other two join as 0x10000 + 0x3FF * 0x400 =
// 0x10FC00, which is F4 8F B0 80.
class JdkEncodeTest : public vandrel::test_support::RowTest<EncodeRow> {};

TEST_P(JdkEncodeTest, GivesTheJdksBytes) {
  const EncodeRow& row = GetParam();
  EXPECT_EQ(Encode(row.units), row.bytes) << "fast";
  EXPECT_EQ(ReferenceUtf8FromUtf16(row.units), row.bytes) << "reference";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Rows, JdkEncodeTest,
    testing::Values(
        EncodeRow{"Ascii", u"abc", "abc"},
        EncodeRow{"TwoBytes", u"\u00E9", Bytes({0xC3, 0xA9})},
        EncodeRow{"ThreeBytes", u"\u4E2D", Bytes({0xE4, 0xB8, 0xAD})},
        EncodeRow{"Pair", u"\U0001F600", Bytes({0xF0, 0x9F, 0x98, 0x80})},
        EncodeRow{"LoneHighAtEnd", {'x', 0xDBFF}, "x?"},
        EncodeRow{"LoneLow", {0xDC00, 'x'}, "?x"},
        EncodeRow{"ReversedPair", {0xDC00, 0xD800}, "??"},
        EncodeRow{"HighHighLow", {0xDBFF, 0xDBFF, 0xDC00}, Bytes({'?', 0xF4, 0x8F, 0xB0, 0x80})},
        EncodeRow{"Zero", std::u16string(1, char16_t{0}), std::string(1, '\0')},
        EncodeRow{"UFFFF", std::u16string(1, char16_t{0xFFFF}), Bytes({0xEF, 0xBF, 0xBF})}),
    vandrel::test_support::RowName());
// clang-format on

// --- the fast code against the reference, where the vector loops meet the
// rest ---

// Bytes that begin, continue or break sequences, and ASCII.
const std::vector<int> kInterestingBytes = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF,
                                            0xC0, 0xC1, 0xC2, 0xDF, 0xE0, 0xE1, 0xEC, 0xED, 0xEE,
                                            0xEF, 0xF0, 0xF1, 0xF3, 0xF4, 0xF5, 0xF7, 0xF8, 0xFF};

TEST(UtfTranscodeTest, EveryOneAndTwoByteTextDecodesAsTheReference) {
  // 256 texts of one byte and 65,536 of two, so each pairing of a lead with a following byte is
  // tried at the end of the text.
  for (int a = 0; a < 256; ++a) {
    ASSERT_EQ(Decode(Bytes({a})), ReferenceUtf16FromUtf8(Bytes({a}))) << a;
    for (int b = 0; b < 256; ++b) {
      const std::string text = Bytes({a, b});
      ASSERT_EQ(Decode(text), ReferenceUtf16FromUtf8(text)) << a << " " << b;
    }
  }
}

// Every sequence of three interesting bytes after an ASCII run of 0 to 17
// bytes, so that it falls on every place of a vector group, both at the
// text's end and before more ASCII; every sequence of four that a
// four-byte lead begins, alone and inside a text.
TEST(UtfTranscodeTest, SequencesOfInterestingBytesDecodeAsTheReferenceAnywhere) {
  // A failed ASSERT leaves just this lambda. The callers wrap it in ASSERT_NO_FATAL_FAILURE so
  // that the test itself stops at the first mismatch.
  auto check = [](const std::string& text) {
    ASSERT_EQ(Decode(text), ReferenceUtf16FromUtf8(text)) << testing::PrintToString(text);
  };
  // 27 bytes in three places make 19,683 sequences, each tried in 36 texts. Adding a byte to the
  // list therefore lengthens this test noticeably.
  for (const int a : kInterestingBytes) {
    for (const int b : kInterestingBytes) {
      for (const int c : kInterestingBytes) {
        const std::string sequence = Bytes({a, b, c});
        for (size_t lead = 0; lead <= 17; ++lead) {
          ASSERT_NO_FATAL_FAILURE(check(std::string(lead, 'x') + sequence));
          ASSERT_NO_FATAL_FAILURE(check(std::string(lead, 'x') + sequence + std::string(16, 'y')));
        }
        for (const int d : kInterestingBytes) {
          if (a < 0xF0) break;  // shorter sequences, checked above
          const std::string four = sequence + Bytes({d});
          ASSERT_NO_FATAL_FAILURE(check(four));
          // After 13 ASCII bytes the sequence occupies offsets 13 to 16, so it straddles a 16-byte
          // boundary.
          ASSERT_NO_FATAL_FAILURE(check(std::string(13, 'x') + four + std::string(16, 'y')));
        }
      }
    }
  }
}

TEST(UtfTranscodeTest, EveryUnitAloneAndAfterAsciiEncodesAsTheReference) {
  // The counter is wider than a unit: a 16-bit one would wrap from 0xFFFF to 0 and the loop would
  // not end.
  for (uint32_t unit = 0; unit <= 0xFFFF; ++unit) {
    const std::u16string alone(1, static_cast<char16_t>(unit));
    ASSERT_EQ(Encode(alone), ReferenceUtf8FromUtf16(alone)) << unit;
    // Fifteen units come first, so the tested one is the last of the first sixteen, and another
    // sixteen ASCII units follow it.
    const std::u16string inside = u"0123456789abcde" + alone + u"0123456789abcdef";
    ASSERT_EQ(Encode(inside), ReferenceUtf8FromUtf16(inside)) << unit;
    ASSERT_EQ(EncodeModified(inside), ReferenceModifiedUtf8(inside)) << unit;
  }
}

TEST(UtfTranscodeTest, EverySurrogatePairEncodesAsTheReference) {
  for (uint32_t high = 0xD800; high <= 0xDBFF; high += 1) {
    // Each of the 1,024 high halves meets every seventh low half, 147 of them from 0xDC00 to
    // 0xDFFE, which keeps the run at 150,528 pairs.
    for (uint32_t low = 0xDC00; low <= 0xDFFF; low += 7) {
      const std::u16string pair = {static_cast<char16_t>(high), static_cast<char16_t>(low)};
      ASSERT_EQ(Encode(pair), ReferenceUtf8FromUtf16(pair)) << high << " " << low;
    }
  }
}

// Long texts: ASCII runs of every length with characters of every width
// between them, and broken sequences, so that the vector loops stop and
// start again everywhere.
TEST(UtfTranscodeTest, RandomTextsTranscodeAsTheReference) {
  std::mt19937 random(20240611);
  // The two lone surrogates can also meet: when the ASCII run between them has length zero, D800
  // followed by DC00 forms a valid pair.
  const std::vector<std::u16string> pieces = {
      u"é", u"中", u"\U0001F600", {0xD800}, {0xDC00}, std::u16string(1, char16_t{0}), u"\uFFFD"};
  for (int round = 0; round < 3000; ++round) {
    std::u16string units;
    std::string bytes;
    // The length of the units ends the loop for both texts; the bytes simply grow along with them.
    while (units.size() < 300) {
      units.append(random() % 40, u'a');
      units += pieces[random() % pieces.size()];
      bytes.append(random() % 40, 'b');
      bytes.push_back(static_cast<char>(kInterestingBytes[random() % kInterestingBytes.size()]));
    }
    ASSERT_EQ(Encode(units), ReferenceUtf8FromUtf16(units)) << round;
    ASSERT_EQ(EncodeModified(units), ReferenceModifiedUtf8(units)) << round;
    ASSERT_EQ(Decode(bytes), ReferenceUtf16FromUtf8(bytes)) << round;
    // Well-formed text comes back whole.
    const std::string utf8 = ReferenceUtf8FromUtf16(units);
    // The result is compared with the decoded reference and not with the units themselves, because
    // a lone surrogate has already turned into a question mark and cannot come back.
    ASSERT_EQ(Decode(Encode(units)), ReferenceUtf16FromUtf8(utf8)) << round;
  }
}

TEST(UtfTranscodeTest, PlainAsciiLengthStopsAtTheFirstZeroOrNonAsciiByte) {
  for (size_t size = 0; size <= 40; ++size) {
    for (size_t at = 0; at <= size; ++at) {
      for (const int stop : {0x00, 0x80, 0xFF}) {
        std::string text(size, '~');
        // When the position equals the size no stop byte is written, and the whole length is
        // expected. Size 0 runs this case alone.
        if (at < size) text[at] = static_cast<char>(stop);
        ASSERT_EQ(vandrel::PlainAsciiLength(text.data(), text.size()), at)
            << size << " " << at << " " << stop;
      }
    }
  }
  // 0x01 and 0x7F are the two ends of the accepted range, so neither may stop the count.
  EXPECT_EQ(vandrel::PlainAsciiLength("\x01\x7F", 2), 2u);
}

TEST(UtfTranscodeTest, AsciiFromUtf16KeepsAsciiAndStandsInForEveryOtherUnit) {
  for (size_t at = 0; at < 40; ++at) {
    // Zero is replaced although it is ASCII. 0x80 and 0xFF fit in a byte but are not ASCII, and
    // 0x100 would become zero if it were merely cut to its low byte. 0x8000 and 0xFFFF are
    // negative when read as signed 16-bit numbers, so a signed comparison could take them for
    // small values.
    for (const char16_t other : {char16_t{0}, char16_t{0x80}, char16_t{0xFF}, char16_t{0x100},
                                 char16_t{0x7FFF}, char16_t{0x8000}, char16_t{0xFFFF}}) {
      std::u16string units(40, u'A');
      units[at] = other;
      // The output has one byte per unit, so replacing a unit must not shift its neighbours.
      std::string out(units.size(), '\0');
      vandrel::AsciiFromUtf16(units.data(), units.size(), '?', out.data());
      std::string expected(40, 'A');
      expected[at] = '?';
      ASSERT_EQ(out, expected) << at << " " << static_cast<int>(other);
    }
  }
}

}  // namespace
