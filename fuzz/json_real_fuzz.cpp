// Reals as jsoncpp writes and reads them. The first eight bytes, as a
// double, are written by WriteJsonReal and by jsoncpp's valueToString
// ("%.17g"): the same text. The whole input, when it is a number token of
// strict JSON, and that text again, are read by ReadJsonReal and by the
// classic-locale istringstream jsoncpp reads with: the same value, or a
// failed read on both.
#include <json/json.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <locale>
#include <sstream>
#include <string>

#include "fuzz_check.h"
#include "jsontext/json_number.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
bool IsNumberToken(const std::string& text) {
  size_t i = 0;
  const size_t n = text.size();
  if (i < n && text[i] == '-') ++i;
  if (i < n && text[i] == '0') {
    ++i;
  } else if (i < n && text[i] >= '1' && text[i] <= '9') {
    while (i < n && IsDigit(text[i])) ++i;
  } else {
    return false;
  }
  if (i < n && text[i] == '.') {
    const size_t start = ++i;
    while (i < n && IsDigit(text[i])) ++i;
    if (i == start) return false;
  }
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    const size_t start = i;
    while (i < n && IsDigit(text[i])) ++i;
    if (i == start) return false;
  }
  return i == n;
}

void CheckRead(const std::string& token) {
  std::istringstream stream(token);
  stream.imbue(std::locale::classic());
  double expected = 0;
  const bool stream_read = static_cast<bool>(stream >> expected);
  double value = 0;
  const bool read = vandrel::ReadJsonReal(token.data(), token.size(), &value);
  FUZZ_CHECK(read == stream_read, "ReadJsonReal reads a token exactly when the stream does");
  if (read) {
    FUZZ_CHECK(std::memcmp(&value, &expected, sizeof value) == 0,
               "ReadJsonReal's value bit for bit the stream's");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size >= sizeof(double)) {
    double value;
    std::memcpy(&value, data, sizeof value);
    char text[vandrel::kMaxNumberText];
    const std::string ours(text, vandrel::WriteJsonReal(value, text));
    if (std::isfinite(value)) {
      FUZZ_CHECK(ours == Json::valueToString(value),
                 "WriteJsonReal against jsoncpp's valueToString");
      CheckRead(ours);
    }
  }
  const std::string token(reinterpret_cast<const char*>(data), size);
  if (IsNumberToken(token)) CheckRead(token);
  return 0;
}
