// The codec's vector loops on 32-bit ARM (armeabi-v7a), built statically
// with the arm-linux-gnueabihf cross compiler and run under qemu-arm: once
// with the tree's baseline (no NEON: the portable loops) and once with the
// codec compiled for NEON (see armhf/CMakeLists.txt). Self-contained, as
// there is no GoogleTest for armhf here: hex against printf's digits and a
// digit table written here, the UTF conversions against
// tests/support/utf_reference.h, over lengths around every group of 16.
//
//   codec_arm32_test neon|portable
//
// fails unless the build's road is the one named; a failed check prints the
// case; the run ends with "N passed, N failed".
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "codec/hex_core.h"
#include "codec/utf_transcode.h"
#include "utf_reference.h"

namespace {

int g_passed = 0;
int g_failed = 0;

void Check(bool ok, const std::string& what) {
  if (ok) {
    ++g_passed;
    return;
  }
  ++g_failed;
  if (g_failed <= 20) std::printf("FAILED: %s\n", what.c_str());
}

std::mt19937_64 g_rng(25);

size_t Below(size_t n) { return static_cast<size_t>(g_rng() % n); }

// Lengths around every multiple of 16 up to 80, and a long one.
std::vector<size_t> Lengths() {
  std::vector<size_t> lengths;
  for (size_t n = 0; n <= 80; ++n) lengths.push_back(n);
  lengths.push_back(1000);
  lengths.push_back(1031);
  return lengths;
}

std::string PrintfHex(const std::vector<uint8_t>& bytes) {
  std::string text;
  char pair[3];
  for (const uint8_t b : bytes) {
    std::snprintf(pair, sizeof pair, "%02x", b);
    text += pair;
  }
  return text;
}

int DigitValue(char16_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void HexEncodes() {
  for (const size_t n : Lengths()) {
    std::vector<uint8_t> bytes(n);
    for (auto& b : bytes) b = static_cast<uint8_t>(g_rng());
    const std::string expected = PrintfHex(bytes);
    std::string text(2 * n, '\0');
    vandrel::HexEncodeTo(bytes.data(), n, text.data());
    Check(text == expected, "HexEncodeTo of " + std::to_string(n) + " bytes");
    std::vector<uint8_t> buffer(2 * n + 1);
    std::memcpy(buffer.data(), bytes.data(), n);
    vandrel::HexEncodeInPlace(buffer.data(), n);
    Check(std::string(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(2 * n)) ==
              expected,
          "HexEncodeInPlace of " + std::to_string(n) + " bytes");
  }
}

// Digits of either case, decoded as bytes and as UTF-16 units; then each
// position spoilt in turn by a character that is no digit.
void HexDecodes() {
  // clang-format off
  const char16_t kNotDigits[] = {'g', 'G', '/', ':', '@', '`', ' ', 0, 0x7F, 0x80, 0xFF,
                                 0x130,  // its low byte is '0'
                                 0x141, 0xFF10, 0xFF41};
  // clang-format on
  for (const size_t n : Lengths()) {
    std::vector<uint8_t> bytes(n);
    for (auto& b : bytes) b = static_cast<uint8_t>(g_rng());
    std::string text = PrintfHex(bytes);
    for (auto& c : text) {
      if (c >= 'a' && Below(2) == 0) c = static_cast<char>(c - 'a' + 'A');
    }
    const std::u16string units(text.begin(), text.end());
    std::vector<uint8_t> out(n + 1);
    const std::string of = " of " + std::to_string(n) + " bytes";
    Check(vandrel::HexDecodeTo(text.data(), n, out.data()) &&
              std::memcmp(out.data(), bytes.data(), n) == 0,
          "HexDecodeTo (bytes)" + of);
    Check(vandrel::HexDecodeTo(units.data(), n, out.data()) &&
              std::memcmp(out.data(), bytes.data(), n) == 0,
          "HexDecodeTo (UTF-16)" + of);
    const size_t positions = n <= 48 ? 2 * n : 40;
    for (size_t k = 0; k < positions; ++k) {
      const size_t at = n <= 48 ? k : Below(2 * n);
      const char16_t bad = kNotDigits[Below(sizeof kNotDigits / sizeof kNotDigits[0])];
      std::u16string spoilt_units = units;
      spoilt_units[at] = bad;
      Check(!vandrel::HexDecodeTo(spoilt_units.data(), n, out.data()),
            "HexDecodeTo (UTF-16) refuses unit " + std::to_string(bad) + " at " +
                std::to_string(at) + of);
      if (bad <= 0xFF) {
        std::string spoilt = text;
        spoilt[at] = static_cast<char>(bad);
        Check(!vandrel::HexDecodeTo(spoilt.data(), n, out.data()),
              "HexDecodeTo (bytes) refuses byte " + std::to_string(bad) + " at " +
                  std::to_string(at) + of);
      }
    }
  }
  for (int c = 0; c < 256; ++c) {
    Check(vandrel::HexDigitValue(static_cast<char>(c)) == DigitValue(static_cast<char16_t>(c)),
          "HexDigitValue of " + std::to_string(c));
  }
}

// Runs of ASCII of every length between other characters: the vector loops
// stop at the first unit of a group that is not ASCII.
std::u16string RandomUnits() {
  std::u16string units;
  const size_t pieces = 1 + Below(8);
  for (size_t p = 0; p < pieces; ++p) {
    const size_t run = Below(3) == 0 ? Below(70) : Below(20);
    for (size_t i = 0; i < run; ++i) units += static_cast<char16_t>(1 + Below(0x7F));
    // clang-format off
    switch (Below(7)) {
      case 0: units += static_cast<char16_t>(0x80 + Below(0x780)); break;   // two bytes
      case 1: units += static_cast<char16_t>(0x800 + Below(0xD000)); break;  // three
      case 2: units += u"\U0001F600"; break;                                 // a pair
      case 3: units += static_cast<char16_t>(0xD800 + Below(0x800)); break;  // lone surrogate
      case 4: units += u'\0'; break;
      case 5: units += static_cast<char16_t>(0xE000 + Below(0x2000)); break;
      default: break;
    }
    // clang-format on
  }
  return units;
}

std::string RandomBytes() {
  std::string bytes;
  const size_t pieces = 1 + Below(8);
  for (size_t p = 0; p < pieces; ++p) {
    const size_t run = Below(3) == 0 ? Below(70) : Below(20);
    for (size_t i = 0; i < run; ++i) bytes += static_cast<char>(Below(0x80));
    const size_t others = Below(4);
    for (size_t i = 0; i < others; ++i) bytes += static_cast<char>(0x80 + Below(0x80));
  }
  return bytes;
}

void UtfConverts() {
  for (int round = 0; round < 20000; ++round) {
    const std::u16string units = RandomUnits();
    const std::string name =
        " of " + std::to_string(units.size()) + " units, round " + std::to_string(round);
    std::string bytes(3 * units.size() + 1, '\0');
    bytes.resize(vandrel::Utf8FromUtf16(units.data(), units.size(), bytes.data()));
    Check(bytes == vandrel::test_support::ReferenceUtf8FromUtf16(units), "Utf8FromUtf16" + name);
    std::string modified(3 * units.size() + 1, '\0');
    modified.resize(vandrel::ModifiedUtf8FromUtf16(units.data(), units.size(), modified.data()));
    Check(modified == vandrel::test_support::ReferenceModifiedUtf8(units),
          "ModifiedUtf8FromUtf16" + name);
    std::string ascii(units.size(), '\0');
    vandrel::AsciiFromUtf16(units.data(), units.size(), '?', ascii.data());
    std::string expected_ascii;
    for (const char16_t u : units)
      expected_ascii += u >= 1 && u <= 0x7F ? static_cast<char>(u) : '?';
    Check(ascii == expected_ascii, "AsciiFromUtf16" + name);

    const std::string text = RandomBytes();
    const std::string of =
        " of " + std::to_string(text.size()) + " bytes, round " + std::to_string(round);
    std::u16string back(text.size() + 1, u'\0');
    back.resize(vandrel::Utf16FromUtf8(text.data(), text.size(), back.data()));
    Check(back == vandrel::test_support::ReferenceUtf16FromUtf8(text), "Utf16FromUtf8" + of);
    size_t plain = 0;
    while (plain < text.size() && text[plain] >= 1 &&
           static_cast<unsigned char>(text[plain]) <= 0x7F)
      ++plain;
    Check(vandrel::PlainAsciiLength(text.data(), text.size()) == plain, "PlainAsciiLength" + of);
  }
}

}  // namespace

int main(int argc, char** argv) {
#if defined(__ARM_NEON)
  const std::string road = "neon";
#else
  const std::string road = "portable";
#endif
  if (argc != 2 || road != argv[1]) {
    std::printf("FAILED: this build's road is %s, not %s\n", road.c_str(),
                argc == 2 ? argv[1] : "(none)");
    return 1;
  }
  HexEncodes();
  HexDecodes();
  UtfConverts();
  std::printf("codec on 32-bit ARM (%s): %d passed, %d failed\n", road.c_str(), g_passed, g_failed);
  return g_failed == 0 ? 0 : 1;
}
