#include "jsontext/json_quote.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "jsontext/json_scan.h"

namespace vandrel {
namespace {

constexpr unsigned kReplacement = 0xFFFD;

char* WriteShort(char letter, char* out) {
  out[0] = '\\';
  out[1] = letter;
  return out + 2;
}

unsigned Low6(const char* p) { return static_cast<unsigned char>(*p) & 0x3Fu; }

// The code point of the writer's step at *s (a byte from 0x80 up).
unsigned ReadStep(const char** s, const char* end) {
  const char* p = *s;
  const unsigned lead = static_cast<unsigned char>(*p);
  const size_t length = QuoteStepLength(static_cast<unsigned char>(lead));
  if (length == 1 || static_cast<size_t>(end - p) < length) {
    *s = p + 1;
    return kReplacement;
  }
  *s = p + length;
  if (length == 2) {
    const unsigned code = ((lead & 0x1Fu) << 6) | Low6(p + 1);
    return code < 0x80 ? kReplacement : code;
  }
  if (length == 3) {
    const unsigned code = ((lead & 0x0Fu) << 12) | (Low6(p + 1) << 6) | Low6(p + 2);
    if (code >= 0xD800 && code <= 0xDFFF) return kReplacement;
    return code < 0x800 ? kReplacement : code;
  }
  const unsigned code =
      ((lead & 0x07u) << 18) | (Low6(p + 1) << 12) | (Low6(p + 2) << 6) | Low6(p + 3);
  return code < 0x10000 ? kReplacement : code;
}

// The steps that start before `stop` (the last may take bytes up to `end`).
char* EscapeUntil(const char** s, const char* stop, const char* end, char* out) {
  const char* p = *s;
  for (;;) {
    const char* plain_end = json_scan::ScanPlain(p, stop);
    const size_t run = static_cast<size_t>(plain_end - p);
    if (run > 0) std::memcpy(out, p, run);
    out += run;
    p = plain_end;
    if (p >= stop) break;
    if (end - p >= 3 && IsPlainThreeByteLead(static_cast<unsigned char>(*p))) {
      do {
        out = EscapeThreeByteStep(p, out);
        p += 3;
      } while (p < stop && end - p >= 3 && IsPlainThreeByteLead(static_cast<unsigned char>(*p)));
      if (p >= stop) break;
      continue;
    }
    out = EscapeOne(&p, end, out);
    if (p >= stop) break;
  }
  *s = p;
  return out;
}

}  // namespace

char* EscapeThreeByteSteps(const char* s, size_t count, const char* readable, char* out) {
  const char* const end = s + count;
  while (s < end) {
    if (readable - s >= 16) {
      // Between the steps every byte from 0x80 up begins one: a block is
      // copied whole, and its bytes before the first such byte kept.
      std::memcpy(out, s, 16);
      const size_t run = json_scan::HighRun16(s);
      const size_t left = static_cast<size_t>(end - s);
      if (run >= left) return out + left;
      s += run;
      out += run;
      if (run == 16) continue;
    }
    if (static_cast<unsigned char>(*s) < 0x80) {
      *out++ = *s++;
      continue;
    }
    // CJK text is steps one after another.
    do {
      out = EscapeThreeByteStep(s, out);
      s += 3;
    } while (s < end && static_cast<unsigned char>(*s) >= 0x80);
  }
  return out;
}

char* EscapeOne(const char** s, const char* end, char* out) {
  const unsigned char c = static_cast<unsigned char>(**s);
  if (c < 0x80) {
    ++*s;
    // clang-format off
    switch (c) {
      case '"': return WriteShort('"', out);
      case '\\': return WriteShort('\\', out);
      case '\b': return WriteShort('b', out);
      case '\f': return WriteShort('f', out);
      case '\n': return WriteShort('n', out);
      case '\r': return WriteShort('r', out);
      case '\t': return WriteShort('t', out);
      default:
        if (c < 0x20) return WriteEscapedUnit(c, out);
        *out = static_cast<char>(c);  // plain after all
        return out + 1;
    }
    // clang-format on
  }
  const unsigned code = ReadStep(s, end);
  if (code < 0x10000) return WriteEscapedUnit(code, out);
  const unsigned above = code - 0x10000;
  // Ten bits each: what lies above U+10FFFF loses its top bit here.
  out = WriteEscapedUnit(0xD800 + ((above >> 10) & 0x3FF), out);
  return WriteEscapedUnit(0xDC00 + (above & 0x3FF), out);
}

char* EscapeJsonChars(const char* s, size_t count, char* out) {
  return EscapeUntil(&s, s + count, s + count, out);
}

void AppendEscapedJson(const char* s, size_t count, TextBuffer* out) {
  // A part's last step may take three bytes past it.
  constexpr size_t kPart = 4096;
  const char* const end = s + count;
  while (s < end) {
    const char* stop = s + std::min(kPart, static_cast<size_t>(end - s));
    // A full part asks for 6 * 4099 bytes. EscapeUntil moves s on, past the stop if a sequence
    // crosses it, so the next part begins on a fresh step.
    char* room = out->Room(kMaxQuotedPerByte * (static_cast<size_t>(stop - s) + 3));
    out->Commit(EscapeUntil(&s, stop, end, room));
  }
}

void AppendQuotedJson(const char* s, size_t count, TextBuffer* out) {
  // A string shorter than a block, as most keys and values are, is scanned
  // as one block of a copy, where a scan of the string itself would go byte
  // by byte after its first word.
  if (count < 16) {
    char block[16];
    std::memset(block, ' ', sizeof block);
    if (count > 0) std::memcpy(block, s, count);
    if (json_scan::PlainRun16(block) >= count) {
      AppendQuotedPlain(s, count, out);
      return;
    }
  }
  const char* const end = s + count;
  const char* const plain_end = json_scan::ScanPlain(s, end);
  const size_t run = static_cast<size_t>(plain_end - s);
  if (plain_end == end) {
    AppendQuotedPlain(s, run, out);  // most keys and values
    return;
  }
  out->Put('"');
  out->Append(s, run);
  AppendEscapedJson(plain_end, count - run, out);
  out->Put('"');
}

}  // namespace vandrel
