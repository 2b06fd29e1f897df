// The quoting of a byte string by jsoncpp's compact writer with emitUTF8
// off, which defines the bytes every sealed request carries: shared by the
// value writer (compact_json.h) and the compact request writer (compact_request.h).
//
// Plain bytes (0x20..0x7F but '"' and '\\'; U+007F too) stand as they are;
// '"' '\\' \b \f \n \r \t get their short escapes and the other bytes below
// 0x20 \u00XX. A byte from 0x80 up starts a UTF-8 sequence that is read the
// lenient way jsoncpp reads it (continuation bytes are not checked) and
// written as \uXXXX in lower-case hex, or as a surrogate pair above U+FFFF.
// What that reading cannot use becomes \ufffd: a sequence cut off by the end
// of the string (one byte taken), an overlong form, a surrogate, a byte from
// 0xF8 up. A 4-byte sequence above U+10FFFF keeps ten bits of its high half
// (F4 90 80 80 is written \ud800\udc00).
#ifndef VANDREL_JSONTEXT_JSON_QUOTE_H
#define VANDREL_JSONTEXT_JSON_QUOTE_H

#include <cstddef>
#include <cstring>

#include "codec/hex_core.h"
#include "jsontext/text_buffer.h"

namespace vandrel {

// The most a single byte of a string becomes when written (\u00XX, or \ufffd
// for a lone lead byte); a whole sequence never writes more than that per
// byte it takes.
constexpr size_t kMaxQuotedPerByte = 6;
// The most one EscapeOne step writes (a surrogate pair).
constexpr size_t kMaxEscapeStep = 12;

// How many bytes the writer's step at a byte takes when enough bytes follow:
// 1 below 0x80 and from 0xF8 up, 2 up to 0xDF (0x80..0xBF included), 3 up
// to 0xEF, 4 up to 0xF7.
inline size_t QuoteStepLength(unsigned char lead) {
  if (lead < 0x80 || lead >= 0xF8) return 1;
  if (lead < 0xE0) return 2;
  return lead < 0xF0 ? 3 : 4;
}

// A lead byte whose three-byte step is a code point from U+1000 up and no
// surrogate, whatever its two other bytes hold (the writer does not check
// them): E1..EC and EE..EF, where most CJK text lies.
inline bool IsPlainThreeByteLead(unsigned char lead) {
  return lead >= 0xE1 && lead <= 0xEF && lead != 0xED;
}

// \uXXXX of a UTF-16 unit, lower-case, six bytes at `out`; returns their
// end.
inline char* WriteEscapedUnit(unsigned unit, char* out) {
  out[0] = '\\';
  out[1] = 'u';
  std::memcpy(out + 2, kHexPairs[(unit >> 8) & 0xFF].data(), 2);
  std::memcpy(out + 4, kHexPairs[unit & 0xFF].data(), 2);
  return out + 6;
}

// The writer's step at such a lead, its two other bytes at s[1] and s[2]:
// \uXXXX, six bytes, as EscapeOne writes it.
inline char* EscapeThreeByteStep(const char* s, char* out) {
  const auto byte = [s](int i) { return static_cast<unsigned>(static_cast<unsigned char>(s[i])); };
  return WriteEscapedUnit((byte(0) & 0xF) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F), out);
}

// The writer's text of `count` bytes of plain bytes and such steps only,
// each step whole among them: the steps written as \uXXXX, the rest as it
// stands. Bytes up to `readable` may be read (at least the count's). `out`
// has room for the count, three more bytes a step and kStepsSlack.
// Returns the end of what it wrote.
char* EscapeThreeByteSteps(const char* s, size_t count, const char* readable, char* out);
constexpr size_t kStepsSlack = 16;

// Writes what the writer makes of the bytes at *s, which must not be plain
// (s < end): one control byte, quote or backslash, or one UTF-8 step, which
// takes bytes only up to `end`. Advances *s past them and returns the end
// of what it wrote (at most kMaxEscapeStep bytes).
char* EscapeOne(const char** s, const char* end, char* out);

// The string's bytes written as the writer writes them between the quotes,
// into `out`, which has room for kMaxQuotedPerByte * count bytes. Returns
// the end of what it wrote.
char* EscapeJsonChars(const char* s, size_t count, char* out);

// Appends the escaped bytes (no quotes), asking the buffer for room a part
// at a time, so a long string does not reserve six times its length at once.
void AppendEscapedJson(const char* s, size_t count, TextBuffer* out);

// Appends the quoted string: '"', the escaped bytes, '"'.
void AppendQuotedJson(const char* s, size_t count, TextBuffer* out);

// Appends a string with nothing to escape in quotes, in one copy.
inline void AppendQuotedPlain(const char* s, size_t count, TextBuffer* out) {
  char* room = out->Room(count + 2);
  room[0] = '"';
  CopyBytes(room + 1, s, count);
  room[count + 1] = '"';
  out->Commit(room + count + 2);
}

// The same for a string of fewer than sixteen bytes that has sixteen
// readable at `s`: one sixteen-byte move, whatever its length.
inline void AppendQuotedPlainFrom16(const char* s, size_t count, TextBuffer* out) {
  char* room = out->Room(17);
  room[0] = '"';
  std::memcpy(room + 1, s, 16);
  room[count + 1] = '"';
  out->Commit(room + count + 2);
}

}  // namespace vandrel

#endif  // VANDREL_JSONTEXT_JSON_QUOTE_H
