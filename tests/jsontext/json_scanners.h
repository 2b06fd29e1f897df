// The scans of json_scan.h as rows for the scan tests: each as the library
// calls it (the build's form) and over each form the machine runs, with the
// byte-wise rule it must keep. Shared by the host's test and the 32-bit ARM
// program, which has no GoogleTest.
#ifndef VANDREL_TESTS_JSONTEXT_JSON_SCANNERS_H
#define VANDREL_TESTS_JSONTEXT_JSON_SCANNERS_H

#include <cstddef>
#include <string>
#include <vector>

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

template <typename V>
void AddScanForm(const std::string& form, std::vector<Scanner>* scanners) {
  using json_scan::PlainStop;
  using json_scan::RawStop;
  using json_scan::ScanWith;
  using json_scan::SpaceStop;
  scanners->push_back({"plain " + form, ScanWith<PlainStop, V>, PlainStop::At});
  scanners->push_back({"raw " + form, ScanWith<RawStop, V>, RawStop::At});
  scanners->push_back({"space " + form, ScanWith<SpaceStop, V>, SpaceStop::At});
}

inline std::vector<Scanner> Scanners() {
  using json_scan::PlainStop;
  using json_scan::RawStop;
  using json_scan::SpaceStop;
  std::vector<Scanner> all = {{"plain chosen", json_scan::ScanPlain, PlainStop::At},
                              {"plain by sixteen", ScanPlainBy16, PlainStop::At},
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

}  // namespace vandrel::test_support

#endif  // VANDREL_TESTS_JSONTEXT_JSON_SCANNERS_H
