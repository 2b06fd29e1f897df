// The JSON scans' primitive (jsontext/simd_scan.h) and the scans of
// jsontext/json_scan.h on 32-bit ARM (armeabi-v7a), built statically with
// the arm-linux-gnueabihf cross compiler and run under qemu-arm: once with
// the tree's baseline (no NEON: the two-word form) and once compiled for
// NEON (see armhf/CMakeLists.txt). Self-contained, as there is no
// GoogleTest for armhf here: every form the build has, against the
// byte-wise rule written here, with every byte value at every place of
// windows of 16 and 32 bytes and of runs up to 80 bytes, each ending at an
// inaccessible page (tests/jsontext/guarded_bytes.h).
//
//   scan_arm32_test neon|portable
//
// fails unless the build's form is the one named; a failed check prints the
// case; the run ends with "N passed, N failed".
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "guarded_bytes.h"
#include "json_scanners.h"
#include "jsontext/json_scan.h"

namespace {

namespace simd_scan = vandrel::simd_scan;
using vandrel::json_scan::PlainStop;
using vandrel::json_scan::RawStop;
using vandrel::json_scan::ScanWith;
using vandrel::json_scan::SpaceStop;
using vandrel::test_support::GuardedBytes;

int g_passed = 0;
int g_failed = 0;

// False after too many failures, so a broken form stops the run early.
bool Check(bool ok, const std::string& what) {
  if (ok) {
    ++g_passed;
    return true;
  }
  ++g_failed;
  if (g_failed <= 20) std::printf("FAILED: %s\n", what.c_str());
  return false;
}

using vandrel::test_support::kClasses;
using vandrel::test_support::kClassifications;

// A form's mask as a bit per byte; a NEON mark must fill its nibble.
template <typename V>
uint32_t BitPerByte(typename V::Marks marks, bool* whole) {
  const typename V::Mask mask = V::ToMask(marks);
  uint32_t bits = 0;
  if constexpr (std::is_same_v<V, simd_scan::Word>) {
    for (size_t i = 0; i < 8; ++i) {
      bits |= static_cast<uint32_t>((mask >> (8 * i + 7)) & 1) << i;
      if (((mask >> (8 * i)) & 0x7F) != 0) *whole = false;  // only the top bit marks
    }
  } else if constexpr (std::is_same_v<V, simd_scan::Words>) {
    bits = BitPerByte<simd_scan::Word>(mask.low, whole) |
           BitPerByte<simd_scan::Word>(mask.high, whole) << 8;
#if defined(VANDREL_SIMD_SCAN_NEON)
  } else if constexpr (std::is_same_v<V, simd_scan::Neon>) {
    for (size_t i = 0; i < 16; ++i) {
      const uint64_t nibble = (mask >> (4 * i)) & 0xF;
      if (nibble != 0 && nibble != 0xF) *whole = false;
      bits |= static_cast<uint32_t>(nibble != 0) << i;
    }
#endif
  }
  return bits;
}

template <typename V>
void Classify(const char* p, uint32_t (&bits)[kClasses], bool* whole) {
  const typename V::Bytes bytes = V::Load(p);
  const typename V::Marks marks[kClasses] = {V::Equal(bytes, '"'),        V::Equal(bytes, '\0'),
                                             V::Equal(bytes, '\x80'),     V::Equal(bytes, '\xff'),
                                             V::BelowSigned(bytes, 0x20), V::BelowSigned(bytes, 1),
                                             V::BelowSigned(bytes, 0x7F), PlainStop::In<V>(bytes),
                                             RawStop::In<V>(bytes),       SpaceStop::In<V>(bytes)};
  for (size_t k = 0; k < kClasses; ++k) bits[k] = BitPerByte<V>(marks[k], whole);
}

// Each block of V in the window, every class, against the byte-wise bits;
// also First and Any against the first marked byte.
template <typename V>
bool FormMarks(const char* form, const char* window, size_t window_size, const char* where) {
  for (size_t at = 0; at + V::kSize <= window_size; at += V::kSize) {
    uint32_t got[kClasses];
    bool whole = true;
    Classify<V>(window + at, got, &whole);
    for (size_t k = 0; k < kClasses; ++k) {
      uint32_t expected = 0;
      for (size_t i = 0; i < V::kSize; ++i)
        expected |= static_cast<uint32_t>(
                        kClassifications[k].marks(static_cast<unsigned char>(window[at + i])))
                    << i;
      if (got[k] == expected && whole) {
        ++g_passed;
        continue;
      }
      char what[160];
      std::snprintf(what, sizeof what, "%s, %s, block at %zu, %s: marks %#x, expected %#x", form,
                    kClassifications[k].name, at, where, static_cast<unsigned>(got[k]),
                    static_cast<unsigned>(expected));
      return Check(false, what);
    }
    // The scans' use of the mask: Any, and First at the first marked byte.
    const typename V::Mask mask = V::ToMask(PlainStop::In<V>(V::Load(window + at)));
    size_t first = 0;
    while (first < V::kSize &&
           !kClassifications[7].marks(static_cast<unsigned char>(window[at + first])))
      ++first;
    const bool any = V::Any(mask);
    if (any == (first < V::kSize) && (!any || V::First(mask) == first)) {
      ++g_passed;
      continue;
    }
    char what[160];
    std::snprintf(what, sizeof what, "%s, plain stop's first, block at %zu, %s", form, at, where);
    return Check(false, what);
  }
  return true;
}

// Every form marks what the byte-wise rule marks in every edge window.
void EveryFormMarksEveryByteAsTheRule() {
  vandrel::test_support::ForEachEdgeWindow(
      [](const char* window, size_t window_size, const char* where) {
        bool ok = FormMarks<simd_scan::Word>("word", window, window_size, where) &&
                  FormMarks<simd_scan::Words>("words", window, window_size, where);
#if defined(VANDREL_SIMD_SCAN_NEON)
        ok = ok && FormMarks<simd_scan::Neon>("neon", window, window_size, where);
#endif
        return ok;
      });
}

using vandrel::test_support::Scanner;
using vandrel::test_support::Scanners;

// Every byte value as the one stop at every place of runs up to 80 bytes
// (every length to 48, then the lengths about 64 and 80), each run's last
// byte the last before an inaccessible page.
void EveryScanStopsAtEveryPlace() {
  std::vector<size_t> lengths;
  for (size_t n = 1; n <= 48; ++n) lengths.push_back(n);
  for (const size_t n : {63u, 64u, 65u, 79u, 80u}) lengths.push_back(n);
  for (const Scanner& scanner : Scanners()) {
    for (const size_t length : lengths) {
      // A background that no rule stops at.
      const char background = scanner.stops('a') ? ' ' : 'a';
      GuardedBytes guarded(std::string(length, background));
      for (int stop = 0; stop < 256; ++stop) {
        const bool stops = scanner.stops(static_cast<unsigned char>(stop));
        for (size_t at = 0; at < length; ++at) {
          guarded.data()[at] = static_cast<char>(stop);
          const auto found =
              static_cast<size_t>(scanner.scan(guarded.data(), guarded.end()) - guarded.data());
          guarded.data()[at] = background;
          const size_t expected = stops ? at : length;
          if (found == expected) {
            ++g_passed;
            continue;
          }
          if (!Check(false, scanner.name + ": byte " + std::to_string(stop) + " at " +
                                std::to_string(at) + " of " + std::to_string(length) +
                                " found at " + std::to_string(found)))
            return;
        }
      }
      Check(scanner.scan(guarded.end(), guarded.end()) == guarded.end(),
            scanner.name + ": an empty range at the page's edge");
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
#if defined(VANDREL_SIMD_SCAN_NEON)
  const std::string road = "neon";
  constexpr bool kNativeIsRoad = std::is_same_v<simd_scan::Native, simd_scan::Neon>;
#else
  const std::string road = "portable";
  constexpr bool kNativeIsRoad = std::is_same_v<simd_scan::Native, simd_scan::Words>;
#endif
  if (argc != 2 || road != argv[1] || !kNativeIsRoad) {
    std::printf("FAILED: this build's form is %s, not %s\n", road.c_str(),
                argc == 2 ? argv[1] : "(none)");
    return 1;
  }
  EveryFormMarksEveryByteAsTheRule();
  EveryScanStopsAtEveryPlace();
  std::printf("JSON scans on 32-bit ARM (%s): %d passed, %d failed\n", road.c_str(), g_passed,
              g_failed);
  return g_failed == 0 ? 0 : 1;
}
