#include "jsontext/json_scan.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <type_traits>
#include <vector>

#include "guarded_bytes.h"
#include "json_scanners.h"
#include "test_rng.h"

namespace {

using vandrel::test_support::GuardedBytes;

using vandrel::json_scan::PlainStop;
using vandrel::json_scan::RawStop;
using vandrel::json_scan::ScanWith;
using vandrel::json_scan::SpaceStop;
namespace simd_scan = vandrel::simd_scan;

#if defined(VANDREL_SIMD_SCAN_PORTABLE)
// jsontext_scan_portable_test: the chosen scans below are the two words'.
static_assert(std::is_same_v<simd_scan::Native, simd_scan::Words>);
#endif

using vandrel::test_support::Classification;
using vandrel::test_support::kClassifications;
using vandrel::test_support::Scanner;
using vandrel::test_support::Scanners;

// The reference: one byte at a time, from the definition.
size_t RunLength(const std::string& bytes, bool (*stops)(unsigned char)) {
  size_t n = 0;
  while (n < bytes.size() && !stops(static_cast<unsigned char>(bytes[n]))) ++n;
  return n;
}

// Every byte value as the one stop, at every place of runs up to 80 bytes,
// each run ending at an inaccessible page.
TEST(JsonScanTest, EveryStopByteAtEveryPlace) {
  for (const Scanner& scanner : Scanners()) {
    for (size_t length = 1; length <= 80; length += (length < 40 ? 1 : 7)) {
      // A background that no rule stops at.
      const char background = scanner.stops('a') ? ' ' : 'a';
      GuardedBytes guarded(std::string(length, background));
      for (int stop = 0; stop < 256; ++stop) {
        const auto c = static_cast<unsigned char>(stop);
        const bool stops = scanner.stops(c);
        for (size_t at = 0; at < length; ++at) {
          guarded.data()[at] = static_cast<char>(c);
          const auto found =
              static_cast<size_t>(scanner.scan(guarded.data(), guarded.end()) - guarded.data());
          guarded.data()[at] = background;
          ASSERT_EQ(found, stops ? at : length)
              << scanner.name << ": byte " << stop << " at " << at << " of " << length;
        }
      }
    }
  }
}

TEST(JsonScanTest, RandomRunsAgreeWithTheByteWiseScan) {
  vandrel::test_support::Rng rng(7);
  for (int round = 0; round < 20000; ++round) {
    std::string bytes;
    const size_t length = rng.Below(100);
    for (size_t i = 0; i < length; ++i) {
      // Mostly plain, with whitespace, the edges of the plain range, quotes
      // and backslashes, and any byte.
      const uint64_t roll = rng.Below(100);
      bytes += static_cast<char>(roll < 70   ? 0x20 + rng.Below(0x60)
                                 : roll < 85 ? static_cast<unsigned char>(" \n\r\t"[rng.Below(4)])
                                 : roll < 90 ? (rng.Below(2) != 0 ? 0x1F : 0x80)
                                 : roll < 93 ? (rng.Below(2) != 0 ? '"' : '\\')
                                             : rng.Below(256));
    }
    const GuardedBytes guarded(bytes);
    for (const Scanner& scanner : Scanners()) {
      // From every start, so every alignment is taken.
      for (size_t start = 0; start <= std::min<size_t>(length, 17); ++start) {
        const size_t found = static_cast<size_t>(
            scanner.scan(guarded.data() + start, guarded.end()) - guarded.data());
        ASSERT_EQ(found, start + RunLength(bytes.substr(start), scanner.stops))
            << scanner.name << " round " << round;
      }
    }
  }
}

// The primitive: each form's marks, all of them and not only the first,
// as a bit per byte.
template <typename V>
uint32_t BitPerByte(typename V::Marks marks) {
  const typename V::Mask mask = V::ToMask(marks);
  uint32_t bits = 0;
  if constexpr (std::is_same_v<V, simd_scan::Word>) {
    for (size_t i = 0; i < 8; ++i) bits |= static_cast<uint32_t>((mask >> (8 * i + 7)) & 1) << i;
  } else if constexpr (std::is_same_v<V, simd_scan::Words>) {
    bits = BitPerByte<simd_scan::Word>(mask.low) | BitPerByte<simd_scan::Word>(mask.high) << 8;
#if defined(VANDREL_SIMD_SCAN_NEON)
  } else if constexpr (std::is_same_v<V, simd_scan::Neon>) {
    for (size_t i = 0; i < 16; ++i) {
      const uint64_t nibble = (mask >> (4 * i)) & 0xF;
      EXPECT_TRUE(nibble == 0 || nibble == 0xF) << "a nibble half marked";
      bits |= static_cast<uint32_t>(nibble != 0) << i;
    }
#endif
  } else {
    bits = static_cast<uint32_t>(mask);  // a bit per byte already
  }
  return bits;
}

template <typename V>
std::array<uint32_t, vandrel::test_support::kClasses> Classify(const char* p) {
  const typename V::Bytes bytes = V::Load(p);
  return {BitPerByte<V>(V::Equal(bytes, '"')),        BitPerByte<V>(V::Equal(bytes, '\0')),
          BitPerByte<V>(V::Equal(bytes, '\x80')),     BitPerByte<V>(V::Equal(bytes, '\xff')),
          BitPerByte<V>(V::BelowSigned(bytes, 0x20)), BitPerByte<V>(V::BelowSigned(bytes, 1)),
          BitPerByte<V>(V::BelowSigned(bytes, 0x7F)), BitPerByte<V>(PlainStop::In<V>(bytes)),
          BitPerByte<V>(RawStop::In<V>(bytes)),       BitPerByte<V>(SpaceStop::In<V>(bytes))};
}

// The byte-wise definition's bits for the block at p.
uint32_t Expected(const Classification& rule, const char* p, size_t size) {
  uint32_t bits = 0;
  for (size_t i = 0; i < size; ++i)
    bits |= static_cast<uint32_t>(rule.marks(static_cast<unsigned char>(p[i]))) << i;
  return bits;
}

template <typename V>
void ExpectForm(const char* form, const char* window, size_t window_size, const char* where) {
  for (size_t at = 0; at + V::kSize <= window_size; at += V::kSize) {
    const std::array<uint32_t, 10> got = Classify<V>(window + at);
    for (size_t k = 0; k < std::size(kClassifications); ++k) {
      ASSERT_EQ(got[k], Expected(kClassifications[k], window + at, V::kSize))
          << form << ", " << kClassifications[k].name << ", block at " << at << ", " << where;
    }
  }
}

// In every edge window, every form marks what the byte-wise rule marks, and
// no load reaches past the window.
TEST(JsonScanTest, EveryFormMarksEveryByteAsTheRule) {
  vandrel::test_support::ForEachEdgeWindow(
      [](const char* window, size_t window_size, const char* where) {
        ExpectForm<simd_scan::Word>("word", window, window_size, where);
        ExpectForm<simd_scan::Words>("words", window, window_size, where);
#if defined(VANDREL_SIMD_SCAN_SSE2)
        ExpectForm<simd_scan::Sse2>("sse2", window, window_size, where);
#endif
#if defined(VANDREL_SIMD_SCAN_NEON)
        ExpectForm<simd_scan::Neon>("neon", window, window_size, where);
#endif
        return !::testing::Test::HasFatalFailure();
      });
}

TEST(JsonScanTest, EmptyRangeStopsAtOnce) {
  const char byte = 'a';
  for (const Scanner& scanner : Scanners())
    EXPECT_EQ(scanner.scan(&byte, &byte), &byte) << scanner.name;
}

}  // namespace
