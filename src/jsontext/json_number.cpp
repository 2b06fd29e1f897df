#include "jsontext/json_number.h"

#include <cfenv>
#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <locale>
#include <stdexcept>
#include <string>

#if VANDREL_DOUBLE_TO_CHARS || VANDREL_DOUBLE_FROM_CHARS
#include <charconv>
#include <system_error>
#endif
#if VANDREL_DOUBLE_TO_CHARS && defined(__GLIBC__)
#include <langinfo.h>
#endif
#if !VANDREL_DOUBLE_FROM_CHARS
#include <sstream>
#endif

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

#if VANDREL_DOUBLE_FROM_CHARS
// True when a token that std::from_chars finds out of range is one whose
// magnitude is at least 1 (it overflows, and jsoncpp's stream fails to
// read it) rather than below 1 (it underflows to zero, which the stream
// reads as a zero of the token's sign). Only the power of ten of the first
// non-zero digit matters: no double is out of range between 1e-300 and
// 1e300.
bool Overflows(const char* p, const char* end) {
  if (*p == '-') ++p;
  while (p < end && *p == '0') ++p;
  const char* const whole = p;
  while (p < end && IsDigit(*p)) ++p;
  long power = static_cast<long>(p - whole) - 1;  // of the first non-zero digit
  if (p < end && *p == '.') {
    const char* const fraction = ++p;
    if (power < 0) {
      while (p < end && *p == '0') ++p;
      power = -static_cast<long>(p - fraction) - 1;
    }
    while (p < end && IsDigit(*p)) ++p;
  }
  long exponent = 0;
  bool minus = false;
  if (p < end) {  // 'e' or 'E', then a sign or a digit
    ++p;
    minus = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    for (; p < end; ++p) {
      if (exponent < 100000) exponent = exponent * 10 + (*p - '0');
    }
  }
  return power + (minus ? -exponent : exponent) >= 0;
}

// The value a correctly rounded strtod gives, as jsoncpp's stream does, from
// std::from_chars; out of range, what the stream makes of the token.
bool ReadByFromChars(const char* token, size_t size, double* value) {
  const char* const end = token + size;
  double read = 0;
  const std::from_chars_result result = std::from_chars(token, end, read);
  if (result.ptr != end) return false;
  if (result.ec == std::errc()) {
    *value = read;
    return true;
  }
  if (result.ec != std::errc::result_out_of_range || Overflows(token, end)) return false;
  *value = *token == '-' ? -0.0 : 0.0;
  return true;
}
#else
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
#endif

#if VANDREL_DOUBLE_TO_CHARS
// jsoncpp turns a ',' that snprintf wrote in a comma locale into '.', and
// keeps any other decimal point as it is: std::to_chars' '.' is its text
// only when the locale's point is one of those two.
bool DecimalPointIsPlain() {
#if defined(__GLIBC__)
  // glibc's localeconv() fills one static struct on every call (a race
  // between threads); nl_langinfo reads the thread's locale in place.
  const char* const point = nl_langinfo(RADIXCHAR);
#else
  const char* const point = std::localeconv()->decimal_point;
#endif
  return (point[0] == '.' || point[0] == ',') && point[1] == '\0';
}
#endif

// The ".0" jsoncpp adds to a real that prints as an integer.
char* MarkAsReal(char* out, char* end) {
  for (const char* c = out; c < end; ++c) {
    if (*c == '.' || *c == 'e') return end;
  }
  end[0] = '.';
  end[1] = '0';
  return end + 2;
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
#if VANDREL_DOUBLE_TO_CHARS
  // Exactly printf's "%.17g" in the C locale.
  if (DecimalPointIsPlain()) {
    const std::to_chars_result written =
        std::to_chars(out, out + kMaxNumberText - 2, value, std::chars_format::general, 17);
    if (written.ec != std::errc()) throw std::length_error("real number text too long");
    return MarkAsReal(out, written.ptr);
  }
#endif
  // At most 24 bytes in the C locale; a locale's decimal point adds a few.
  const int printed = std::snprintf(out, kMaxNumberText - 2, "%.17g", value);
  if (printed < 0 || static_cast<size_t>(printed) >= kMaxNumberText - 2) {
    throw std::length_error("real number text too long");
  }
  char* const end = out + printed;
  for (char* c = out; c < end; ++c) {
    if (*c == ',') *c = '.';
  }
  return MarkAsReal(out, end);
}

bool ReadJsonReal(const char* token, size_t size, double* value) {
  if (size == 0 || !ReadsAsChecked()) return false;
#if VANDREL_DOUBLE_FROM_CHARS
  return ReadFast(token, token + size, value) || ReadByFromChars(token, size, value);
#else
  return ReadFast(token, token + size, value) || ReadByStream(token, size, value);
#endif
}

}  // namespace vandrel
