// Numbers as jsoncpp writes and reads them, jsoncpp itself the oracle.
#include "jsontext/json_number.h"

#include <json/json.h>

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstring>
#include <limits>
#include <locale>
#include <string>

#include "host/tool_kit.h"
#include "jsoncpp_writer.h"
#include "jsontext/lenient_json_reader.h"
#include "test_rng.h"

namespace {

using vandrel::test_support::JsoncppCompactText;
using Limits = std::numeric_limits<double>;

// WriteJsonReal returns the number of characters it put in the buffer, and the string is built
// from that count, so no terminating NUL is relied on.
std::string Real(double value) {
  char text[vandrel::kMaxNumberText];
  return std::string(text, vandrel::WriteJsonReal(value, text));
}

// Reals are compared by their bits because == takes 0.0 and -0.0 as equal, which would hide a lost
// sign.
uint64_t Bits(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

TEST(JsonNumberWriteTest, RealsAsJsoncppWritesThem) {
  // clang-format off
  for (const double value :
       {0.0, -0.0, 1.0, -1.0, 0.1, 6.0, 100.0, 1e16, 1e17, 1e21, 1e22, 123456789012345678.0,
        Limits::denorm_min(), Limits::min(), Limits::max(), -Limits::max(), Limits::epsilon(),
        Limits::quiet_NaN(), Limits::infinity(), -Limits::infinity(), 2.5e-308, 4.35, 1.5e300}) {
    // clang-format on
    EXPECT_EQ(Real(value), JsoncppCompactText(Json::Value(value))) << value;
  }
  // A fixed seed repeats the same patterns on each run. Random bits also reach subnormals,
  // infinities and NaNs, and a failure prints the bits, which name the double exactly.
  vandrel::test_support::Rng rng(3);
  for (int round = 0; round < 20000; ++round) {
    const uint64_t bits = rng.Bits();
    double value;
    std::memcpy(&value, &bits, sizeof value);
    ASSERT_EQ(Real(value), JsoncppCompactText(Json::Value(value))) << bits;
  }
}

TEST(JsonNumberWriteTest, IntegersAsJsoncppWritesThem) {
  char text[vandrel::kMaxNumberText];
  for (const int64_t value :
       {int64_t{0}, int64_t{-1}, int64_t{7}, std::numeric_limits<int64_t>::min(),
        std::numeric_limits<int64_t>::max()}) {
    EXPECT_EQ(std::string(text, vandrel::WriteJsonInt(value, text)),
              JsoncppCompactText(Json::Value(static_cast<Json::Int64>(value))));
  }
  // The largest value here, 18446744073709551615, does not fit int64_t, so unsigned values need a
  // loop and a writer of their own.
  for (const uint64_t value : {uint64_t{0}, uint64_t{10}, std::numeric_limits<uint64_t>::max()}) {
    EXPECT_EQ(std::string(text, vandrel::WriteJsonUInt(value, text)),
              JsoncppCompactText(Json::Value(static_cast<Json::UInt64>(value))));
  }
}

// What jsoncpp's reader makes of the token: the value, or nothing when its
// read fails (the element is then left null).
bool JsoncppReads(const std::string& token, double* value) {
  const Json::Value read = vandrel::ReadLenientJson("[" + token + "]");
  // The array check comes first, as the size and the element mean something only for an array. An
  // integer token that fits is held as an integer and rounded by asDouble: 9007199254740993
  // becomes 9007199254740992.
  if (!read.isArray() || read.size() != 1 || read[0].isNull()) return false;
  *value = read[0].asDouble();
  return true;
}

// Both readers must agree on whether the token reads at all before the bits are compared. A failed
// ASSERT leaves only this function, so the caller's loop goes on to its next token.
void ExpectReadAsJsoncpp(const std::string& token) {
  double expected = 0;
  const bool jsoncpp = JsoncppReads(token, &expected);
  double value = 0;
  ASSERT_EQ(vandrel::ReadJsonReal(token.data(), token.size(), &value), jsoncpp) << token;
  if (jsoncpp) {
    ASSERT_EQ(Bits(value), Bits(expected)) << token;
  }
}

TEST(JsonNumberReadTest, FormsAndEdges) {
  // clang-format off
  for (const char* token :
       {"0.0", "-0.0", "0e5", "0E-5", "1e5", "1E+2", "2.5e-3", "0.1", "-0.000123", "123.456",
        "9007199254740992.0", "9007199254740993.0", "9007199254740993", "1e22", "1e23", "9e22",
        "123e20", "123e30", "1e-22", "1e-23", "4503599627370497e-22", "1e300", "1e308",
        "1.7976931348623157e308", "1.7976931348623159e308", "1e309", "1e400", "-1e400", "1e-400",
        "4.9e-324", "2.4e-324", "2.5e-324", "2.2250738585072011e-308", "18446744073709551616",
        "-9223372036854775809", "99999999999999999999", "12345678901234567890123", "0.00000000000000000000000001",
        "1.0000000000000000000000000000001", "-1e-400", "-2.4e-324", "2.4703282292062327e-324",
        "2.4703282292062328e-324", "0.0001e-320", "123.456e-330", "1e-99999999999999999999",
        "-1e99999999999999999999", "10000e305", "0.001e311", "0.0001e311", "-0.0e999999",
        "1.797693134862315807937e308", "1.797693134862315807936e308"}) {
    // clang-format on
    ExpectReadAsJsoncpp(token);
  }
}

// Digits and exponents around the exact fast road's edges (2^53, 1e22),
// held bit for bit to jsoncpp.
TEST(JsonNumberReadTest, RandomRealsBitForBit) {
  vandrel::test_support::Rng rng(5);
  for (int round = 0; round < 30000; ++round) {
    std::string token = rng.Percent(30) ? "-" : "";
    const size_t digits = 1 + rng.Below(rng.Percent(80) ? 17 : 30);
    std::string mantissa;
    for (size_t i = 0; i < digits; ++i) mantissa += static_cast<char>('0' + rng.Below(10));
    // JSON allows no leading zero before further digits, so 0421 becomes 1421; a lone 0 stays.
    if (mantissa.size() > 1 && mantissa[0] == '0') mantissa[0] = '1';
    // Never an integer token: the road keeps those that fit as integers.
    const bool exponent = rng.Percent(60);
    // The point may fall at either end, which means none is inserted: 421 gives 4.21 at 1, but
    // stays whole at 0 or 3.
    const size_t point = rng.Below(mantissa.size() + 1);
    if (point > 0 && point < mantissa.size()) {
      token += mantissa.substr(0, point) + "." + mantissa.substr(point);
    } else {
      token += mantissa;
      if (!exponent || rng.Percent(50)) token += ".0";
    }
    if (exponent) {
      token += rng.Percent(50) ? "e" : "E";
      // The two draws are independent, so the exponent runs from -350 up to 669 (699 - 30), well
      // into overflow.
      token += std::to_string(static_cast<int>(rng.Below(rng.Percent(80) ? 60 : 700)) -
                              (rng.Percent(80) ? 30 : 350));
    }
    ExpectReadAsJsoncpp(token);
  }
}

// jsoncpp reads with a stream in the global locale, and the C library
// rounds in the current mode: where either differs from what the reading
// here assumes, it reads nothing.
TEST(JsonNumberReadTest, ReadsNothingInAnotherLocaleOrRoundingMode) {
  struct Comma : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
  };
  double value = 0;
  // The same text must read under the default locale first, so that the refusal below can only
  // come from the comma locale.
  ASSERT_TRUE(vandrel::ReadJsonReal("1.5", 3, &value));
  // The locale owns the facet and deletes it. The previous locale goes back before the rounding
  // check, which would otherwise be refused for the wrong reason.
  const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new Comma));
  EXPECT_FALSE(vandrel::ReadJsonReal("1.5", 3, &value));
  std::locale::global(previous);

  ASSERT_EQ(std::fesetround(FE_UPWARD), 0);
  // The result is kept and the mode restored before anything is checked, so a failure cannot leave
  // later tests rounding upward.
  const bool upward = vandrel::ReadJsonReal("0.1", 3, &value);
  std::fesetround(FE_TONEAREST);
  EXPECT_FALSE(upward);
  EXPECT_TRUE(vandrel::ReadJsonReal("0.1", 3, &value));
}

}  // namespace
