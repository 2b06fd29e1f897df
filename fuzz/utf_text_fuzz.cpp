// The JNI text conversions' pure half (codec/utf_transcode.h) against the
// reference of the JDK's rules (tests/support/utf_reference.h): any bytes
// decode to the reference's units; the same bytes read as UTF-16 units
// encode to the reference's UTF-8 and modified UTF-8; the ASCII scans and
// the UTF-16 hex decoder agree with their one-byte-at-a-time rules.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "codec/hex_core.h"
#include "codec/utf_transcode.h"
#include "fuzz_check.h"
#include "utf_reference.h"

namespace {

using vandrel::test_support::ReferenceModifiedUtf8;
using vandrel::test_support::ReferenceUtf16FromUtf8;
using vandrel::test_support::ReferenceUtf8FromUtf16;

void Decoding(const std::string& bytes) {
  std::vector<char16_t> out(bytes.size());  // exactly the bound it promises
  const size_t count = vandrel::Utf16FromUtf8(bytes.data(), bytes.size(), out.data());
  FUZZ_CHECK(count <= bytes.size(), "no more units than bytes");
  FUZZ_CHECK(std::u16string(out.data(), count) == ReferenceUtf16FromUtf8(bytes),
             "decodes as the JDK's rules say");
}

void Encoding(const std::u16string& units) {
  std::vector<char> out(3 * units.size());
  const size_t size = vandrel::Utf8FromUtf16(units.data(), units.size(), out.data());
  const std::string utf8(out.data(), size);
  FUZZ_CHECK(utf8 == ReferenceUtf8FromUtf16(units), "encodes as the JDK's rules say");
  const size_t modified = vandrel::ModifiedUtf8FromUtf16(units.data(), units.size(), out.data());
  FUZZ_CHECK(std::string(out.data(), modified) == ReferenceModifiedUtf8(units),
             "modified UTF-8 as JNI writes it");
  // What getBytes gives, new String gives back as the same characters, lone
  // surrogates excepted (they are '?' by then).
  std::vector<char16_t> back(utf8.size());
  const size_t count = vandrel::Utf16FromUtf8(utf8.data(), utf8.size(), back.data());
  FUZZ_CHECK(std::u16string(back.data(), count) == ReferenceUtf16FromUtf8(utf8), "round trip");
}

void Scans(const std::string& bytes, const std::u16string& units) {
  size_t plain = 0;
  while (plain < bytes.size() && bytes[plain] != 0 && static_cast<uint8_t>(bytes[plain]) < 0x80) {
    ++plain;
  }
  FUZZ_CHECK(vandrel::PlainAsciiLength(bytes.data(), bytes.size()) == plain, "plain ASCII run");

  std::string narrowed(units.size(), '\0');
  vandrel::AsciiFromUtf16(units.data(), units.size(), '?', narrowed.data());
  for (size_t i = 0; i < units.size(); ++i) {
    const bool ascii = units[i] >= 0x01 && units[i] < 0x80;
    FUZZ_CHECK(narrowed[i] == (ascii ? static_cast<char>(units[i]) : '?'), "stand-in rule");
  }
  // Hex from units is hex from their bytes when every unit is ASCII, and
  // never hex when one is not.
  const size_t count = units.size() / 2;
  std::vector<uint8_t> from_units(count), from_bytes(count);
  const bool units_hex = vandrel::HexDecodeTo(units.data(), count, from_units.data());
  bool all_ascii = true;
  for (size_t i = 0; i < 2 * count; ++i)
    all_ascii = all_ascii && units[i] >= 0x01 && units[i] < 0x80;
  if (!all_ascii) {
    FUZZ_CHECK(!units_hex, "a unit beyond ASCII is no hex digit");
    return;
  }
  const bool bytes_hex = vandrel::HexDecodeTo(narrowed.data(), count, from_bytes.data());
  FUZZ_CHECK(units_hex == bytes_hex, "the same digits");
  if (units_hex) FUZZ_CHECK(from_units == from_bytes, "the same bytes");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::u16string units(size / 2, u'\0');
  for (size_t i = 0; i < units.size(); ++i) {
    units[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
  }
  Decoding(bytes);
  Encoding(units);
  Scans(bytes, units);
  return 0;
}
