/*
 * Decodes the body of a JSON string into bytes: raw runs are appended whole, and each backslash
 * goes to DecodeJsonEscape, which yields one to four bytes and the place to go on from. A null
 * pointer means failure and passes straight up to the caller, while what was appended before it
 * stays in the buffer.
 */
#include "jsontext/json_unescape.h"

namespace vandrel {
namespace {

bool ReadHex4(const char* p, const char* end, unsigned* unit) {
  // The unit is written only when four hex digits are there, in either letter case: 00e9 gives
  // 0xE9.
  if (end - p < 4) return false;
  unsigned value = 0;
  for (int i = 0; i < 4; ++i) {
    const char c = p[i];
    unsigned digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<unsigned>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<unsigned>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<unsigned>(c - 'A' + 10);
    } else {
      return false;
    }
    value = (value << 4) | digit;
  }
  *unit = value;
  return true;
}

// Code points up to 0x10FFFF, surrogates included, in the usual forms.
size_t EncodeUtf8(unsigned code, char* out) {
  if (code < 0x80) {
    out[0] = static_cast<char>(code);
    return 1;
  }
  if (code < 0x800) {
    out[0] = static_cast<char>(0xC0 | (code >> 6));
    out[1] = static_cast<char>(0x80 | (code & 0x3F));
    return 2;
  }
  if (code < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (code >> 12));
    out[1] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (code & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (code >> 18));
  out[1] = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (code & 0x3F));
  return 4;
}

}  // namespace

const char* DecodeJsonEscape(const char* p, const char* end, char* bytes, size_t* count) {
  if (end - p < 2) return nullptr;
  *count = 1;
  switch (p[1]) {
    case '"':
    case '\\':
    case '/':
      bytes[0] = p[1];
      return p + 2;
    case 'b':
      bytes[0] = '\b';
      return p + 2;
    case 'f':
      bytes[0] = '\f';
      return p + 2;
    case 'n':
      bytes[0] = '\n';
      return p + 2;
    case 'r':
      bytes[0] = '\r';
      return p + 2;
    case 't':
      bytes[0] = '\t';
      return p + 2;
    case 'u':
      break;
    default:
      return nullptr;
  }
  unsigned code = 0;
  if (!ReadHex4(p + 2, end, &code)) return nullptr;
  p += 6;
  if (code >= 0xD800 && code <= 0xDBFF) {
    unsigned second = 0;
    if (end - p < 6 || p[0] != '\\' || p[1] != 'u' || !ReadHex4(p + 2, end, &second)) {
      return nullptr;
    }
    // Ten bits of the second unit are used, whatever its range: d83d with de00 gives 0x1F600, and
    // with 0041 gives 0x1F441.
    code = 0x10000 + ((code & 0x3FF) << 10) + (second & 0x3FF);
    p += 6;
  }
  *count = EncodeUtf8(code, bytes);
  return p;
}

// Starts after the opening quote and returns the place after the closing one. The flag is only
// ever raised here, so the caller must clear it first.
const char* DecodeJsonString(const char* p, const char* end, TextBuffer* decoded, bool* escaped) {
  for (;;) {
    const char* q = p;
    while (q < end && *q != '"' && *q != '\\') ++q;
    decoded->Append(p, static_cast<size_t>(q - p));
    if (q == end) return nullptr;
    if (*q == '"') return q + 1;
    *escaped = true;
    char bytes[4];
    size_t count = 0;
    p = DecodeJsonEscape(q, end, bytes, &count);
    if (p == nullptr) return nullptr;
    for (size_t i = 0; i < count; ++i) decoded->Put(bytes[i]);
  }
}

}  // namespace vandrel
