// The string quoting of the compact writers, held to jsoncpp's writer (of a
// string value) as the oracle.
#include "jsontext/json_quote.h"

#include <json/json.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "jsoncpp_writer.h"
#include "printable.h"
#include "row_name.h"
#include "test_rng.h"

namespace {

using vandrel::test_support::Printable;

std::string Quoted(const std::string& bytes) {
  vandrel::TextBuffer out;
  vandrel::AppendQuotedJson(bytes.data(), bytes.size(), &out);
  return std::string(out.data(), out.size());
}

std::string Oracle(const std::string& bytes) {
  return vandrel::test_support::JsoncppCompactText(Json::Value(bytes));
}

void ExpectAsJsoncpp(const std::string& bytes) {
  ASSERT_EQ(Quoted(bytes), Oracle(bytes)) << Printable(bytes);
}

// The facts of jsoncpp's writer this code reproduces, each also checked
// against jsoncpp itself.
struct QuoteCase {
  const char* name;
  std::string bytes;
  std::string quoted;
};

class QuoteTest : public vandrel::test_support::RowTest<QuoteCase> {};

TEST_P(QuoteTest, WritesWhatJsoncppWrites) {
  EXPECT_EQ(Quoted(GetParam().bytes), GetParam().quoted);
  EXPECT_EQ(Oracle(GetParam().bytes), GetParam().quoted);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Facts, QuoteTest,
    testing::Values(
        QuoteCase{"Empty", "", R"("")"},
        QuoteCase{"PlainAsItIs", "a/b c~", R"("a/b c~")"},
        QuoteCase{"DelUnescaped", "\x7f", "\"\x7f\""},
        QuoteCase{"ShortEscapes", "\"\\\b\f\n\r\t", R"("\"\\\b\f\n\r\t")"},
        QuoteCase{"OtherControlsAsHex", std::string("\x00\x01\x0b\x1f", 4), R"("\u0000\u0001\u000b\u001f")"},
        QuoteCase{"TwoBytes", "\xC3\xA9", R"("\u00e9")"},
        QuoteCase{"ThreeBytesLowerHex", "\xE4\xB8\xAD", R"("\u4e2d")"},
        QuoteCase{"FourBytesAsPair", "\xF0\x9F\x98\x80", R"("\ud83d\ude00")"},
        QuoteCase{"AboveU10FFFFKeepsTenBits", "\xF4\x90\x80\x80", R"("\ud800\udc00")"},
        QuoteCase{"HighestFourByteForm", "\xF7\xBF\xBF\xBF", R"("\udbbf\udfff")"},
        QuoteCase{"SurrogateBytesReplaced", "\xED\xA0\x80", R"("\ufffd")"},
        QuoteCase{"OverlongReplacedWhole", "\xC0\x80\xE0\x80\x80", R"("\ufffd\ufffd")"},
        QuoteCase{"ContinuationTakesTheNextByte", "\x80" "a", R"("\ufffd")"},
        QuoteCase{"ContinuationBytesNotChecked", "\xC3" "A", R"("\u00c1")"},
        QuoteCase{"CutShortTakesOneByte", "\xE4\xB8", R"("\ufffd\ufffd")"},
        QuoteCase{"LeadAtTheEnd", "a\xF0", R"("a\ufffd")"},
        QuoteCase{"FromF8Up", "\xF8\xFF", R"("\ufffd\ufffd")"}),
    vandrel::test_support::RowName());
// clang-format on

TEST(QuoteAgainstJsoncppTest, EveryByteAloneAndEveryPair) {
  for (int a = 0; a < 256; ++a) {
    ExpectAsJsoncpp(std::string(1, static_cast<char>(a)));
    std::string joined;
    for (int b = 0; b < 256; ++b) {
      const std::string pair{static_cast<char>(a), static_cast<char>(b)};
      ExpectAsJsoncpp(pair);
      joined += pair;
    }
    ExpectAsJsoncpp(joined);  // steps that reach into the next pair
  }
}

// Every code point up to 0x1FFFFF in its usual byte form (surrogates as
// three bytes), a block of 4096 at a time.
TEST(QuoteAgainstJsoncppTest, EveryCodePointEncoded) {
  for (unsigned first = 0; first < 0x200000; first += 4096) {
    std::string block;
    for (unsigned code = first; code < first + 4096; ++code) {
      if (code < 0x80) {
        block += static_cast<char>(code);
      } else if (code < 0x800) {
        block += static_cast<char>(0xC0 | (code >> 6));
        block += static_cast<char>(0x80 | (code & 0x3F));
      } else if (code < 0x10000) {
        block += static_cast<char>(0xE0 | (code >> 12));
        block += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        block += static_cast<char>(0x80 | (code & 0x3F));
      } else {
        block += static_cast<char>(0xF0 | (code >> 18));
        block += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        block += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        block += static_cast<char>(0x80 | (code & 0x3F));
      }
    }
    ExpectAsJsoncpp(block);
  }
}

// Three- and four-byte leads with every second byte and a few third and
// fourth bytes: continuation bytes are not checked, and a sequence cut
// short by the end takes one byte.
TEST(QuoteAgainstJsoncppTest, LongLeadsWithAnyFollowingBytes) {
  for (int lead = 0xE0; lead < 0x100; ++lead) {
    for (int second = 0; second < 256; ++second) {
      const std::string start{static_cast<char>(lead), static_cast<char>(second)};
      ExpectAsJsoncpp(start);
      // clang-format off
      for (const char* rest : {"\x80", "\xBF", "a", "\x80\x80", "\xBF" "b", "\"\\"}) {
        // clang-format on
        ExpectAsJsoncpp(start + rest);
      }
    }
  }
}

TEST(QuoteAgainstJsoncppTest, RandomByteStrings) {
  vandrel::test_support::Rng rng(11);
  for (int round = 0; round < 20000; ++round) {
    std::string bytes;
    for (size_t n = rng.Below(64); n > 0; --n) bytes += static_cast<char>(rng.Below(256));
    ExpectAsJsoncpp(bytes);
  }
}

// Long strings are escaped a part at a time: a sequence that starts just
// before a part's end takes its bytes from the next part.
TEST(QuoteAgainstJsoncppTest, SequencesAcrossPartEnds) {
  for (size_t prefix = 4088; prefix <= 4100; ++prefix) {
    for (const char* tail : {"\xF0\x9F\x98\x80", "\xE4\xB8\xAD", "\xC3\xA9", "\xF0\x9F", "\x01"}) {
      ExpectAsJsoncpp(std::string(prefix, 'x') + tail + "yz");
      ExpectAsJsoncpp(std::string(prefix, '\xE4') + tail);
    }
  }
  ExpectAsJsoncpp(std::string(100000, '\x01'));  // six bytes each, far past one part
}

TEST(QuoteTest, EscapeJsonCharsStaysWithinSixBytesPerByte) {
  for (const std::string& bytes :
       {std::string(9, '\x01'), std::string(9, '\xFF'), std::string(9, '\xC3'),
        std::string("\xF0\x9F\x98\x80\xF0\x9F\x98\x80")}) {
    std::string room(vandrel::kMaxQuotedPerByte * bytes.size(), '\0');
    const char* end = vandrel::EscapeJsonChars(bytes.data(), bytes.size(), &room[0]);
    ASSERT_LE(static_cast<size_t>(end - room.data()), room.size());
    EXPECT_EQ("\"" + std::string(room.c_str(), end) + "\"", Oracle(bytes)) << Printable(bytes);
  }
}

}  // namespace
