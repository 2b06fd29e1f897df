// Reals written and read over millions of doubles and tokens, held to
// jsoncpp: its valueToString (the "%.17g" its writers use) for every double
// written, and the classic-locale istringstream its reader uses for every
// token read. Each family of inputs is a row; whichever road this build
// takes (std::to_chars / std::from_chars or snprintf / istringstream) must
// give the oracle's bytes and bits on all of them.
//
// VANDREL_REAL_SWEEP_DIVISOR divides every family's count: the main run
// takes a hundredth (the default), the full sweep (ten million doubles,
// ctest -L reals) all of it.
#include <json/json.h>

#include <gtest/gtest.h>

#include <cfloat>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

#include "jsontext/json_number.h"
#include "test_rng.h"

namespace {

using vandrel::test_support::Rng;

double FromBits(uint64_t bits) {
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

size_t Count(size_t full) {
  const char* divisor = std::getenv("VANDREL_REAL_SWEEP_DIVISOR");
  const long parsed = divisor != nullptr ? std::strtol(divisor, nullptr, 10) : 100;
  const size_t by = parsed > 0 ? static_cast<size_t>(parsed) : 100;
  return full < by ? full : full / by;
}

uint64_t Bits(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// A family of doubles: `count` of them, the i-th made by `make`.
struct DoubleFamily {
  const char* name;
  size_t count;
  std::function<double(Rng&, size_t)> make;
};

// A finite double of random bits: an infinity or a NaN loses its top
// exponent bit.
double FiniteFromBits(uint64_t bits) {
  const double value = FromBits(bits);
  return std::isfinite(value) ? value : FromBits(bits & ~(uint64_t{1} << 62));
}

uint64_t Mantissa(Rng& rng) { return rng.Bits() & ((uint64_t{1} << 52) - 1); }

double WithExponent(Rng& rng, uint64_t biased) {
  return FromBits((rng.Percent(50) ? uint64_t{1} << 63 : 0) | biased << 52 | Mantissa(rng));
}

// Doubles whose shortest round-trip text is short, so that "%.17g" must
// print the digits past it exactly: decimals of few digits at every scale.
double ShortDecimal(Rng& rng) {
  const int digits = 1 + static_cast<int>(rng.Below(16));
  char text[48];
  std::snprintf(
      text, sizeof text, "%.*e", digits - 1,
      FromBits((rng.Bits() & ~(uint64_t{0x7FF} << 52)) | (uint64_t{1 + rng.Below(2046)} << 52)));
  return std::strtod(text, nullptr);
}

const DoubleFamily kDoubleFamilies[] = {
    {"random_bit_patterns", 4100000, [](Rng& rng, size_t) { return FromBits(rng.Bits()); }},
    {"every_exponent", 2048 * 1000, [](Rng& rng, size_t i) { return WithExponent(rng, i % 2048); }},
    {"subnormals", 1000000, [](Rng& rng, size_t) { return WithExponent(rng, 0); }},
    {"signed_zeros_and_limits", 12,
     [](Rng&, size_t i) {
       const double values[] = {0.0,
                                -0.0,
                                DBL_MIN,
                                -DBL_MIN,
                                DBL_MAX,
                                -DBL_MAX,
                                std::numeric_limits<double>::denorm_min(),
                                -std::numeric_limits<double>::denorm_min(),
                                DBL_EPSILON,
                                std::nextafter(DBL_MIN, 0.0),
                                std::numeric_limits<double>::infinity(),
                                std::numeric_limits<double>::quiet_NaN()};
       return values[i];
     }},
    {"integers_as_reals", 1500000,
     [](Rng& rng, size_t i) {
       if (i < 500000) return static_cast<double>(static_cast<int64_t>(i) - 250000);
       const int bits = 1 + static_cast<int>(rng.Below(64));
       const uint64_t magnitude = bits == 64 ? rng.Bits() : rng.Bits() >> (64 - bits);
       const double value = static_cast<double>(magnitude);
       return rng.Percent(50) ? -value : value;
     }},
    {"short_decimals", 1000000, [](Rng& rng, size_t) { return ShortDecimal(rng); }},
    {"powers_of_ten_and_neighbours", 3 * 700,
     [](Rng&, size_t i) {
       const double power =
           std::strtod(("1e" + std::to_string(static_cast<int>(i / 3) - 350)).c_str(), nullptr);
       return i % 3 == 0 ? power : std::nextafter(power, i % 3 == 1 ? 0.0 : HUGE_VAL);
     }},
    {"powers_of_two_and_neighbours", 3 * 2100,
     [](Rng&, size_t i) {
       const double power = std::ldexp(1.0, static_cast<int>(i / 3) - 1075);
       return i % 3 == 0 ? power : std::nextafter(power, i % 3 == 1 ? 0.0 : HUGE_VAL);
     }},
    {"shortest_round_trip_neighbours", 400000,
     [](Rng& rng, size_t i) {
       // A short decimal's neighbours: their 17 digits differ from its own
       // in the last places only.
       const double base = ShortDecimal(rng);
       return i % 2 == 0 ? std::nextafter(base, 0.0) : std::nextafter(base, HUGE_VAL);
     }},
};

class RealWriteSweep : public testing::TestWithParam<DoubleFamily> {};

TEST_P(RealWriteSweep, WritesJsoncppsText) {
  const DoubleFamily& family = GetParam();
  Rng rng(std::hash<std::string>{}(family.name));
  char text[vandrel::kMaxNumberText];
  const size_t count = Count(family.count);
  for (size_t i = 0; i < count; ++i) {
    const double value = family.make(rng, i);
    const std::string ours(text, vandrel::WriteJsonReal(value, text));
    const std::string jsoncpp = std::isfinite(value) ? Json::valueToString(value)
                                : std::isnan(value)  ? "null"
                                : value < 0          ? "-1e+9999"
                                                     : "1e+9999";
    if (ours != jsoncpp) {
      FAIL() << family.name << " #" << i << ": bits 0x" << std::hex << Bits(value) << ": ours "
             << ours << ", jsoncpp " << jsoncpp;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Doubles, RealWriteSweep, testing::ValuesIn(kDoubleFamilies),
                         [](const testing::TestParamInfo<DoubleFamily>& row) {
                           return std::string(row.param.name);
                         });

// What jsoncpp's reader makes of a token: istringstream >> double in the
// classic locale; nothing when the read fails (the token overflows).
bool StreamReads(const std::string& token, double* value) {
  std::istringstream stream(token);
  stream.imbue(std::locale::classic());
  return static_cast<bool>(stream >> *value);
}

// A token of strict JSON's number form from a double's digits: "%.*e" with
// `digits` digits, its exponent written as JSON allows.
std::string Token(double value, int digits) {
  char text[1100];
  std::snprintf(text, sizeof text, "%.*e", digits - 1, value);
  return text;
}

struct TokenFamily {
  const char* name;
  size_t count;
  std::function<std::string(Rng&, size_t)> make;
};

std::string Digits(Rng& rng, size_t count) {
  std::string digits;
  for (size_t i = 0; i < count; ++i) digits += static_cast<char>('0' + rng.Below(10));
  if (digits[0] == '0') digits[0] = static_cast<char>('1' + rng.Below(9));
  return digits;
}

const TokenFamily kTokenFamilies[] = {
    {"random_doubles_17_digits", 1000000,
     [](Rng& rng, size_t) { return Token(FiniteFromBits(rng.Bits()), 17); }},
    {"random_doubles_1_to_25_digits", 1000000,
     [](Rng& rng, size_t) {
       return Token(FiniteFromBits(rng.Bits()), 1 + static_cast<int>(rng.Below(25)));
     }},
    {"halfway_between_neighbours", 500000,
     [](Rng& rng, size_t) {
       // The midpoint of two neighbouring doubles to 40 digits: within a
       // hair of the rounding boundary, on either side or on it.
       double low = std::fabs(FiniteFromBits(rng.Bits()));
       if (low == DBL_MAX) low = std::nextafter(low, 0.0);
       const long double middle = (static_cast<long double>(low) +
                                   static_cast<long double>(std::nextafter(low, HUGE_VAL))) /
                                  2;
       char text[96];
       std::snprintf(text, sizeof text, "%.40Le", middle);
       return std::string(text);
     }},
    {"subnormal_and_underflow", 500000,
     [](Rng& rng, size_t i) {
       if (i % 2 == 0) return Token(WithExponent(rng, 0), 1 + static_cast<int>(rng.Below(20)));
       // Around the smallest subnormal, 4.94e-324, and far below it.
       return (rng.Percent(50) ? "-" : "") + Digits(rng, 1 + rng.Below(20)) + "e-" +
              std::to_string(324 + static_cast<int>(rng.Below(rng.Percent(80) ? 24 : 5000)));
     }},
    {"near_and_past_the_largest", 300000,
     [](Rng& rng, size_t i) {
       const std::string sign = rng.Percent(50) ? "-" : "";
       if (i % 3 == 0) {
         const double value = rng.Percent(50) ? DBL_MAX : std::nextafter(DBL_MAX, 0.0);
         return Token(sign.empty() ? value : -value, 17 + static_cast<int>(rng.Below(10)));
       }
       if (i % 3 == 1) {
         // Around 1.797693134862315807937e308, halfway between the largest
         // double and 2^1024: below it the read rounds down, from it on it
         // overflows.
         std::string tail;
         for (size_t d = 1 + rng.Below(20); d > 0; --d)
           tail += static_cast<char>('0' + rng.Below(10));
         return sign + "1.7976931348623158" + tail + "e308";
       }
       return sign + Digits(rng, 1 + rng.Below(20)) + "e" +
              std::to_string(290 + static_cast<int>(rng.Below(rng.Percent(80) ? 40 : 5000)));
     }},
    {"many_digits", 200000,
     [](Rng& rng, size_t) {
       const std::string digits = Digits(rng, 20 + rng.Below(rng.Percent(90) ? 60 : 780));
       const size_t point = 1 + rng.Below(digits.size() - 1);
       std::string token = digits.substr(0, point) + "." + digits.substr(point);
       if (rng.Percent(60)) token += "e" + std::to_string(static_cast<int>(rng.Below(700)) - 350);
       return token;
     }},
    {"zeros_with_exponents", 10000,
     [](Rng& rng, size_t) {
       return std::string(rng.Percent(50) ? "-" : "") + "0." + std::string(1 + rng.Below(30), '0') +
              "e" + std::to_string(static_cast<int>(rng.Below(40000)) - 20000);
     }},
    {"huge_exponents", 10000,
     [](Rng& rng, size_t) {
       return Digits(rng, 1 + rng.Below(5)) + (rng.Percent(50) ? "e-" : "e") +
              Digits(rng, 6 + rng.Below(20));
     }},
};

class RealReadSweep : public testing::TestWithParam<TokenFamily> {};

TEST_P(RealReadSweep, ReadsJsoncppsValue) {
  const TokenFamily& family = GetParam();
  Rng rng(std::hash<std::string>{}(family.name));
  const size_t count = Count(family.count);
  for (size_t i = 0; i < count; ++i) {
    const std::string token = family.make(rng, i);
    double expected = 0;
    const bool stream = StreamReads(token, &expected);
    double value = 0;
    const bool ours = vandrel::ReadJsonReal(token.data(), token.size(), &value);
    if (ours != stream || (stream && Bits(value) != Bits(expected))) {
      FAIL() << family.name << " #" << i << ": " << token << ": ours "
             << (ours ? "read" : "nothing") << " 0x" << std::hex << Bits(value) << ", the stream "
             << (stream ? "read" : "nothing") << " 0x" << Bits(expected);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Tokens, RealReadSweep, testing::ValuesIn(kTokenFamilies),
                         [](const testing::TestParamInfo<TokenFamily>& row) {
                           return std::string(row.param.name);
                         });

}  // namespace
