// ToolKit::String2Int gives what reading one int32 from a text stream gives:
// blanks skipped, optional sign, decimal digits, 0 when none can be read,
// the nearer bound when the number is out of range.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "fuzz_check.h"
#include "host/tool_kit.h"

namespace {

int32_t Reference(const std::string& text) {
  std::istringstream in(text);
  int32_t value = 0;
  in >> value;  // failure leaves 0, overflow the bound
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const int32_t got = ToolKit::String2Int(text);
  const int32_t expected = Reference(text);
  if (got != expected) {
    std::fprintf(stderr, "String2Int gave %d, the stream reads %d\n", got, expected);
  }
  FUZZ_CHECK(got == expected, "String2Int against std::istringstream >> int32_t");
  return 0;
}
