#include "jsontext/json_scan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "guarded_bytes.h"
#include "test_rng.h"

namespace {

using vandrel::test_support::GuardedBytes;
using ScanFunction = const char* (*)(const char*, const char*);

// The plain run of the writer and the raw run of the reader, each variant
// with the byte-wise rule it must keep.
struct Scanner {
  const char* name;
  ScanFunction scan;
  bool (*stops)(unsigned char);
};

bool StopsPlain(unsigned char c) { return c < 0x20 || c >= 0x80 || c == '"' || c == '\\'; }
bool StopsRaw(unsigned char c) { return c == '"' || c == '\\'; }

// PlainRun16 over a whole range: sixteen bytes at a time while there are
// that many, then the chosen scan.
const char* ScanPlainBy16(const char* p, const char* end) {
  for (; end - p >= 16; p += 16) {
    const size_t run = vandrel::json_scan::PlainRun16(p);
    if (run < 16) return p + run;
  }
  return vandrel::json_scan::ScanPlain(p, end);
}

std::vector<Scanner> Scanners() {
  std::vector<Scanner> scanners = {{"plain words", vandrel::json_scan::ScanPlainWords, StopsPlain},
                                   {"plain chosen", vandrel::json_scan::ScanPlain, StopsPlain},
                                   {"plain by sixteen", ScanPlainBy16, StopsPlain},
                                   {"raw words", vandrel::json_scan::ScanRawWords, StopsRaw},
                                   {"raw chosen", vandrel::json_scan::ScanRaw, StopsRaw}};
#if defined(VANDREL_JSON_SCAN_VECTOR)
  scanners.push_back({"plain vector", vandrel::json_scan::ScanPlainVector, StopsPlain});
  scanners.push_back({"raw vector", vandrel::json_scan::ScanRawVector, StopsRaw});
#endif
  return scanners;
}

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
      GuardedBytes guarded(std::string(length, 'a'));
      for (int stop = 0; stop < 256; ++stop) {
        const auto c = static_cast<unsigned char>(stop);
        const bool stops = scanner.stops(c);
        for (size_t at = 0; at < length; ++at) {
          guarded.data()[at] = static_cast<char>(c);
          const auto found =
              static_cast<size_t>(scanner.scan(guarded.data(), guarded.end()) - guarded.data());
          guarded.data()[at] = 'a';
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
      // Mostly plain, with the edges of the plain range, quotes and
      // backslashes, and any byte.
      const uint64_t roll = rng.Below(100);
      bytes += static_cast<char>(roll < 85   ? 0x20 + rng.Below(0x60)
                                 : roll < 90 ? (rng.Below(2) != 0 ? 0x1F : 0x80)
                                 : roll < 93 ? (rng.Below(2) != 0 ? '"' : '\\')
                                             : rng.Below(256));
    }
    const GuardedBytes guarded(bytes);
    for (const Scanner& scanner : Scanners()) {
      // From every start, so every alignment is taken.
      for (size_t start = 0; start <= std::min<size_t>(length, 17); ++start) {
        const size_t found =
            static_cast<size_t>(scanner.scan(guarded.data() + start, guarded.end()) - guarded.data());
        ASSERT_EQ(found, start + RunLength(bytes.substr(start), scanner.stops)) << scanner.name << " round " << round;
      }
    }
  }
}

TEST(JsonScanTest, EmptyRangeStopsAtOnce) {
  const char byte = 'a';
  for (const Scanner& scanner : Scanners()) EXPECT_EQ(scanner.scan(&byte, &byte), &byte) << scanner.name;
}

}  // namespace
