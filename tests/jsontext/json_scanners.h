// The scans of json_scan.h as rows for the scan tests: each as the library
// calls it (the build's form) and over each form the machine runs, with the
// byte-wise rule it must keep; the classes the primitive marks; and the
// windows of bytes every form is held to. Shared by the host's test and the 32-bit ARM
// program, which has no GoogleTest.
#ifndef VANDREL_TESTS_JSONTEXT_JSON_SCANNERS_H
#define VANDREL_TESTS_JSONTEXT_JSON_SCANNERS_H

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "guarded_bytes.h"
#include "jsontext/json_scan.h"

namespace vandrel::test_support {

using ScanFunction = const char* (*)(const char*, const char*);

struct Scanner {
  std::string name;
  ScanFunction scan;
  bool (*stops)(unsigned char);
};

// PlainRun16 over a whole range: sixteen bytes at a time while there are
// that many, then the build's scan.
inline const char* ScanPlainBy16(const char* p, const char* end) {
  for (; end - p >= 16; p += 16) {
    const std::size_t run = json_scan::PlainRun16(p);
    if (run < 16) return p + run;
  }
  return json_scan::ScanPlain(p, end);
}

// The same for HighRun16, which the escaping of three-byte steps reads by.
inline const char* ScanHighBy16(const char* p, const char* end) {
  for (; end - p >= 16; p += 16) {
    const std::size_t run = json_scan::HighRun16(p);
    if (run < 16) return p + run;
  }
  return json_scan::ScanWith<json_scan::HighStop, simd_scan::Word>(p, end);
}

template <typename V>
void AddScanForm(const std::string& form, std::vector<Scanner>* scanners) {
  using json_scan::HighStop;
  using json_scan::PlainStop;
  using json_scan::RawStop;
  using json_scan::ScanWith;
  using json_scan::SpaceStop;
  scanners->push_back({"plain " + form, ScanWith<PlainStop, V>, PlainStop::At});
  scanners->push_back({"high " + form, ScanWith<HighStop, V>, HighStop::At});
  scanners->push_back({"raw " + form, ScanWith<RawStop, V>, RawStop::At});
  scanners->push_back({"space " + form, ScanWith<SpaceStop, V>, SpaceStop::At});
}

inline std::vector<Scanner> Scanners() {
  using json_scan::PlainStop;
  using json_scan::RawStop;
  using json_scan::SpaceStop;
  std::vector<Scanner> all = {{"plain chosen", json_scan::ScanPlain, PlainStop::At},
                              {"plain by sixteen", ScanPlainBy16, PlainStop::At},
                              {"high by sixteen", ScanHighBy16, json_scan::HighStop::At},
                              {"raw chosen", json_scan::ScanRaw, RawStop::At},
                              {"space chosen", json_scan::SkipSpace, SpaceStop::At}};
  AddScanForm<simd_scan::Words>("words", &all);
  AddScanForm<simd_scan::Word>("word", &all);
#if defined(VANDREL_SIMD_SCAN_SSE2)
  AddScanForm<simd_scan::Sse2>("sse2", &all);
#endif
#if defined(VANDREL_SIMD_SCAN_NEON)
  AddScanForm<simd_scan::Neon>("neon", &all);
#endif
  return all;
}

// The comparisons of the scans, and the scans' own classes, each with its
// byte-wise definition, in the order the tests classify a block.
struct Classification {
  const char* name;
  bool (*marks)(unsigned char);
};

constexpr std::size_t kClasses = 10;

inline const Classification kClassifications[kClasses] = {
    {"equal to '\"'", [](unsigned char c) { return c == '"'; }},
    {"equal to 0", [](unsigned char c) { return c == 0; }},
    {"equal to 0x80", [](unsigned char c) { return c == 0x80; }},
    {"equal to 0xFF", [](unsigned char c) { return c == 0xFF; }},
    {"signed below 0x20", [](unsigned char c) { return c < 0x20 || c >= 0x80; }},
    {"signed below 1", [](unsigned char c) { return c < 1 || c >= 0x80; }},
    {"signed below 0x7F", [](unsigned char c) { return c < 0x7F || c >= 0x80; }},
    {"plain stop", json_scan::PlainStop::At},
    {"raw stop", json_scan::RawStop::At},
    {"space stop", json_scan::SpaceStop::At},
};

// Every byte value at every place of windows of 16 and 32 bytes, on
// backgrounds of the bytes at the rules' edges, each window's last byte the
// last before an inaccessible page: check(window, size, where) for each,
// until it returns false.
template <typename Check>
void ForEachEdgeWindow(Check check) {
  const int edges[] = {0,   1,    '\t', '\n', '\r', 0x1F, ' ',  '"', '\\',
                       'a', 0x7E, 0x7F, 0x80, 0x81, 0xC0, 0xFE, 0xFF};
  for (const std::size_t window_size : {std::size_t{16}, std::size_t{32}}) {
    GuardedBytes guarded(std::string(window_size, 'a'));
    char* window = guarded.data();
    for (const int background : edges) {
      for (int value = 0; value < 256; ++value) {
        for (std::size_t place = 0; place < window_size; ++place) {
          std::memset(window, background, window_size);
          window[place] = static_cast<char>(value);
          char where[64];
          std::snprintf(where, sizeof where, "byte %d at %zu of %zu on %d", value, place,
                        window_size, background);
          if (!check(static_cast<const char*>(window), window_size,
                     static_cast<const char*>(where)))
            return;
        }
      }
    }
  }
}

}  // namespace vandrel::test_support

#endif  // VANDREL_TESTS_JSONTEXT_JSON_SCANNERS_H
