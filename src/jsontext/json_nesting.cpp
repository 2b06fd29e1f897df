#include "jsontext/json_nesting.h"

#include <algorithm>
#include <bitset>

namespace vandrel {
namespace {

// Where a string that starts just before `i` ends: past its closing quote, a
// backslash taking the byte after it along, or at the end of the text (the
// reader then stops).
std::size_t PastString(std::string_view text, std::size_t i) noexcept {
  while (i < text.size()) {
    const char c = text[i++];
    if (c == '\\') {
      if (i < text.size()) ++i;
    } else if (c == '"') {
      break;
    }
  }
  return i;
}

// Where a comment whose '/' is just before `i` ends. A '/' that starts no
// comment makes the reader stop; the scan just goes on.
std::size_t PastComment(std::string_view text, std::size_t i) noexcept {
  if (i >= text.size()) return i;
  if (text[i] == '*') {
    // As the reader looks: the first "*/" after the "/*".
    const std::size_t close = text.find("*/", i + 1);
    return close == std::string_view::npos ? text.size() : close + 2;
  }
  if (text[i] == '/') {
    const std::size_t end = text.find_first_of("\r\n", i + 1);
    return end == std::string_view::npos ? text.size() : end + 1;
  }
  return i;
}

}  // namespace

JsonNesting TextNesting(std::string_view text, LevelCosts costs) noexcept {
  std::bitset<jsoncpp::kMaxDepth>
      is_object;  // the kinds of the open levels, as far as they are costed
  std::size_t depth = 0;
  std::size_t stack = 0;
  JsonNesting most{0, 0};
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i++];
    switch (c) {
      case '[':
      case '{':
        if (depth < jsoncpp::kMaxDepth) {
          is_object[depth] = c == '{';
          stack += c == '{' ? costs.object : costs.array;
        }
        ++depth;
        most.levels = std::max(most.levels, depth);
        most.stack = std::max(most.stack, stack);
        break;
      case ']':
      case '}':
        // A closer with nothing open stops the reader; the scan goes on.
        if (depth == 0) break;
        --depth;
        if (depth < jsoncpp::kMaxDepth) stack -= is_object[depth] ? costs.object : costs.array;
        break;
      case '"':
        i = PastString(text, i);
        break;
      case '/':
        i = PastComment(text, i);
        break;
      default:
        break;
    }
  }
  return most;
}

}  // namespace vandrel
