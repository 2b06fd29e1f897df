// A reference of the JDK's UTF-8 rules (String.getBytes(UTF_8) and
// new String(bytes, UTF_8)), written plainly from the rules and apart from
// the fast code in src/codec/utf_transcode.cpp that it checks: code points
// first, one at a time, then bytes or units. The C++ tests and the utf_text
// fuzz target hold the fast code to it; the JVM suite JavaTextTest holds
// the library to the JDK itself.
#ifndef VANDREL_TESTS_SUPPORT_UTF_REFERENCE_H
#define VANDREL_TESTS_SUPPORT_UTF_REFERENCE_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace vandrel::test_support {

constexpr char32_t kReplacementCharacter = 0xFFFD;

inline void AppendUnits(char32_t code_point, std::u16string* units) {
  if (code_point >= 0x10000) {
    const char32_t offset = code_point - 0x10000;
    units->push_back(static_cast<char16_t>(0xD800 + (offset >> 10)));
    units->push_back(static_cast<char16_t>(0xDC00 + (offset & 0x3FF)));
  } else {
    units->push_back(static_cast<char16_t>(code_point));
  }
}

inline void AppendUtf8(char32_t code_point, std::string* bytes) {
  auto put = [bytes](uint32_t byte) { bytes->push_back(static_cast<char>(byte)); };
  if (code_point < 0x80) {
    put(code_point);
  } else if (code_point < 0x800) {
    put(0xC0 | (code_point >> 6));
    put(0x80 | (code_point & 0x3F));
  } else if (code_point < 0x10000) {
    put(0xE0 | (code_point >> 12));
    put(0x80 | ((code_point >> 6) & 0x3F));
    put(0x80 | (code_point & 0x3F));
  } else {
    put(0xF0 | (code_point >> 18));
    put(0x80 | ((code_point >> 12) & 0x3F));
    put(0x80 | ((code_point >> 6) & 0x3F));
    put(0x80 | (code_point & 0x3F));
  }
}

// new String(bytes, UTF_8). The well-formed sequences of Unicode's table
// 3-7, each row a first byte's range, the length, and the second byte's
// range (later bytes are always 80-BF), but for the JDK's ED row, which
// admits 80-BF. A sequence that breaks off is one U+FFFD for the bytes it
// took; a byte that begins no row is one U+FFFD.
inline std::u16string ReferenceUtf16FromUtf8(const std::string& text) {
  struct Row {
    uint8_t first_low, first_high;
    size_t length;
    uint8_t second_low, second_high;
  };
  static constexpr Row kRows[] = {
      {0x00, 0x7F, 1, 0, 0},       {0xC2, 0xDF, 2, 0x80, 0xBF}, {0xE0, 0xE0, 3, 0xA0, 0xBF},
      {0xE1, 0xEF, 3, 0x80, 0xBF}, {0xF0, 0xF0, 4, 0x90, 0xBF}, {0xF1, 0xF3, 4, 0x80, 0xBF},
      {0xF4, 0xF4, 4, 0x80, 0x8F},
  };
  std::u16string units;
  size_t at = 0;
  while (at < text.size()) {
    const auto first = static_cast<uint8_t>(text[at]);
    const Row* row = nullptr;
    for (const Row& candidate : kRows) {
      if (first >= candidate.first_low && first <= candidate.first_high) row = &candidate;
    }
    if (row == nullptr) {
      AppendUnits(kReplacementCharacter, &units);
      at += 1;
      continue;
    }
    size_t taken = 1;
    while (taken < row->length && at + taken < text.size()) {
      const auto next = static_cast<uint8_t>(text[at + taken]);
      const uint8_t low = taken == 1 ? row->second_low : 0x80;
      const uint8_t high = taken == 1 ? row->second_high : 0xBF;
      if (next < low || next > high) break;
      ++taken;
    }
    if (taken < row->length) {
      AppendUnits(kReplacementCharacter, &units);
      at += taken;
      continue;
    }
    static constexpr uint8_t kFirstBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    char32_t code_point = first & kFirstBits[row->length];
    for (size_t k = 1; k < row->length; ++k) {
      code_point = (code_point << 6) | (static_cast<uint8_t>(text[at + k]) & 0x3Fu);
    }
    const bool surrogate = code_point >= 0xD800 && code_point <= 0xDFFF;
    AppendUnits(surrogate ? kReplacementCharacter : code_point, &units);
    at += row->length;
  }
  return units;
}

// String.getBytes(UTF_8): a high surrogate followed by a low one is one code
// point; any other surrogate is '?'.
inline std::string ReferenceUtf8FromUtf16(const std::u16string& units) {
  std::string bytes;
  for (size_t at = 0; at < units.size(); ++at) {
    const char32_t unit = units[at];
    const bool high = unit >= 0xD800 && unit <= 0xDBFF;
    const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
    if (high && at + 1 < units.size() && units[at + 1] >= 0xDC00 && units[at + 1] <= 0xDFFF) {
      AppendUtf8(0x10000 + ((unit - 0xD800) << 10) + (units[at + 1] - 0xDC00u), &bytes);
      ++at;
    } else if (high || low) {
      bytes.push_back('?');
    } else {
      AppendUtf8(unit, &bytes);
    }
  }
  return bytes;
}

// JNI's modified UTF-8: every unit as its own code point, U+0000 as the
// two bytes C0 80.
inline std::string ReferenceModifiedUtf8(const std::u16string& units) {
  std::string bytes;
  for (const char16_t unit : units) {
    if (unit == 0) {
      bytes += "\xC0\x80";
    } else {
      AppendUtf8(unit, &bytes);
    }
  }
  return bytes;
}

}  // namespace vandrel::test_support

#endif  // VANDREL_TESTS_SUPPORT_UTF_REFERENCE_H
