// Numbers as jsoncpp 1.9.5 writes them in compact text, and the reals of a
// JSON text as its reader makes them (integers it keeps when they fit Int64
// or UInt64; every other number it reads with istringstream >> double).
#ifndef VANDREL_JSONTEXT_JSON_NUMBER_H
#define VANDREL_JSONTEXT_JSON_NUMBER_H

#include <cstddef>
#include <cstdint>

namespace vandrel {

// Room the writers below need.
constexpr size_t kMaxNumberText = 64;

// Decimal digits, a leading '-' when negative.
char* WriteJsonInt(int64_t value, char* out);
char* WriteJsonUInt(uint64_t value, char* out);

// "%.17g" (',' made '.', as a comma locale would print it), with ".0"
// added when that has neither '.' nor 'e'; NaN as null and the infinities
// as 1e+9999 and -1e+9999. Returns the end of what it wrote.
char* WriteJsonReal(double value, char* out);

// The double jsoncpp's reader makes of a number token of strict JSON form
// (-?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?). False when its read
// fails (the value overflows) and whenever this process might read reals
// differently from the way checked here: the global C++ locale is not the
// classic one, or the rounding mode is not to nearest.
bool ReadJsonReal(const char* token, size_t size, double* value);

}  // namespace vandrel

#endif  // VANDREL_JSONTEXT_JSON_NUMBER_H
