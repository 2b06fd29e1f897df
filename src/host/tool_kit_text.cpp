// ToolKit: small text helpers.
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "host/tool_kit.h"
#include "jsontext/json_scan.h"

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

int32_t ToolKit::String2Int(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  // Accumulate the magnitude, stopping once it is beyond either bound.
  constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
  int64_t magnitude = 0;
  for (; i < text.size() && vandrel::json_scan::IsDigit(text[i]); ++i) {
    if (magnitude <= kLimit) magnitude = magnitude * 10 + (text[i] - '0');
  }
  const int64_t value = negative ? -magnitude : magnitude;
  if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

// Reverses bytes, not characters; null counts as "". The caller owns the result and frees it with
// delete[].
char* ToolKit::StrReverse(const char* text) {
  if (text == nullptr) text = "";
  const size_t length = std::strlen(text);
  char* reversed = new char[length + 1];
  std::memcpy(reversed, text, length + 1);
  // The terminator at index length never moves. Writing front + 1 < back keeps length 0 from
  // wrapping below zero.
  for (size_t front = 0, back = length; front + 1 < back; ++front) {
    --back;
    const char byte = reversed[front];
    reversed[front] = reversed[back];
    reversed[back] = byte;
  }
  return reversed;
}
