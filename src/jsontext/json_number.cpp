#include "jsontext/json_number.h"

#include <cfenv>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <locale>
#include <sstream>
#include <stdexcept>
#include <string>

#include "jsontext/json_scan.h"

namespace vandrel {
namespace {

char* WriteDigits(uint64_t value, char* out) {
  char digits[20];
  size_t count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (count > 0) *out++ = digits[--count];
  return out;
}

using json_scan::IsDigit;

// jsoncpp reads with a stream in the global locale, whose C library rounds
// in the current mode; the fast road below and the stream kept here assume
// the classic locale and rounding to nearest (a game can change either).
bool ReadsAsChecked() {
  return std::fegetround() == FE_TONEAREST && std::locale() == std::locale::classic();
}

// Exact when the digits fit a double's 53 bits and the power of ten is one
// too (up to 1e22): one correctly rounded multiplication or division then
// gives what a correctly rounded strtod gives (Clinger's fast path). Only
// where doubles are computed as doubles, not in wider registers.
bool ReadFast(const char* p, const char* end, double* value) {
#if FLT_EVAL_METHOD == 0
  static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                       1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  constexpr int kMaxPower = 22;
  constexpr uint64_t kExact = uint64_t{1} << 53;
  const bool negative = *p == '-';
  if (negative) ++p;
  uint64_t digits = 0;
  int significant = 0;
  int scale = 0;  // the value is digits * 10^scale
  bool fraction = false;
  for (; p < end; ++p) {
    if (*p == '.') {
      fraction = true;
      continue;
    }
    if (!IsDigit(*p)) break;
    const unsigned digit = static_cast<unsigned>(*p - '0');
    if (digits != 0 || digit != 0) {
      if (++significant > 19) return false;
      digits = digits * 10 + digit;
    }
    if (fraction) --scale;
  }
  if (p < end) {  // the exponent
    ++p;
    const bool minus = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    int exponent = 0;
    for (; p < end; ++p) {
      exponent = exponent * 10 + (*p - '0');
      if (exponent > 9999) return false;
    }
    scale += minus ? -exponent : exponent;
  }
  if (digits > kExact) return false;
  if (scale > kMaxPower) {
    // A few digits with a large power: move powers of ten into the digits
    // while they stay exact.
    for (; scale > kMaxPower; --scale) {
      if (digits > kExact / 10) return false;
      digits *= 10;
    }
  }
  if (scale < -kMaxPower) return false;
  const double whole = static_cast<double>(digits);
  const double magnitude = scale >= 0 ? whole * kPowers[scale] : whole / kPowers[-scale];
  *value = negative ? -magnitude : magnitude;
  return true;
#else
  (void)p;
  (void)end;
  (void)value;
  return false;
#endif
}

// The way jsoncpp reads it. One stream per thread in the classic locale; a
// token much longer than a double needs gets a stream of its own, so no
// thread keeps a huge one.
bool ReadByStream(const char* token, size_t size, double* value) {
  constexpr size_t kKeptToken = 256;
  double read = 0;
  bool ok = false;
  if (size <= kKeptToken) {
    thread_local std::string text;
    thread_local std::istringstream stream = [] {
      std::istringstream made;
      made.imbue(std::locale::classic());
      return made;
    }();
    text.assign(token, size);
    stream.str(text);
    stream.clear();
    ok = static_cast<bool>(stream >> read);
  } else {
    std::istringstream stream(std::string(token, size));
    stream.imbue(std::locale::classic());
    ok = static_cast<bool>(stream >> read);
  }
  if (!ok) return false;
  *value = read;
  return true;
}

}  // namespace

char* WriteJsonInt(int64_t value, char* out) {
  if (value >= 0) return WriteDigits(static_cast<uint64_t>(value), out);
  *out++ = '-';
  return WriteDigits(0 - static_cast<uint64_t>(value), out);
}

char* WriteJsonUInt(uint64_t value, char* out) { return WriteDigits(value, out); }

char* WriteJsonReal(double value, char* out) {
  if (!std::isfinite(value)) {
    const char* text = std::isnan(value) ? "null" : value < 0 ? "-1e+9999" : "1e+9999";
    const size_t length = std::char_traits<char>::length(text);
    std::char_traits<char>::copy(out, text, length);
    return out + length;
  }
  // At most 24 bytes in the C locale; a locale's decimal point adds a few.
  const int printed = std::snprintf(out, kMaxNumberText - 2, "%.17g", value);
  if (printed < 0 || static_cast<size_t>(printed) >= kMaxNumberText - 2) {
    throw std::length_error("real number text too long");
  }
  char* const end = out + printed;
  bool has_point_or_exponent = false;
  for (char* c = out; c < end; ++c) {
    if (*c == ',') *c = '.';
    if (*c == '.' || *c == 'e') has_point_or_exponent = true;
  }
  if (has_point_or_exponent) return end;
  end[0] = '.';
  end[1] = '0';
  return end + 2;
}

bool ReadJsonReal(const char* token, size_t size, double* value) {
  if (size == 0 || !ReadsAsChecked()) return false;
  return ReadFast(token, token + size, value) || ReadByStream(token, size, value);
}

}  // namespace vandrel
