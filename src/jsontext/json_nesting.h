// How deep a JSON text nests, and what its levels cost on the stack of a
// reader that recurses once per level (jsoncpp's), found without recursion
// and without building anything.
#ifndef VANDREL_JSONTEXT_JSON_NESTING_H
#define VANDREL_JSONTEXT_JSON_NESTING_H

#include <cstddef>
#include <string_view>

#include "jsontext/jsoncpp_limits.h"

namespace vandrel {

// The stack one level costs, by the kind of container that opens it.
struct LevelCosts {
  std::size_t array;
  std::size_t object;
};

struct JsonNesting {
  std::size_t levels;  // containers on the deepest path (an empty one counts)
  std::size_t stack;   // the largest sum of level costs along any one path
};

// The nesting of a text as ToolKit's lenient reader tokenizes it: brackets
// inside strings (with their backslash escapes) and comments (// to the end
// of a line, /* to */) do not count, and what follows a point where the
// reader would stop may count too. So it never finds fewer levels, or less
// stack along a path, than the reader uses; the stack counts the first
// jsoncpp::kMaxDepth levels of each path, the most the reader opens before
// it refuses the text.
JsonNesting TextNesting(std::string_view text, LevelCosts costs) noexcept;

}  // namespace vandrel

#endif  // VANDREL_JSONTEXT_JSON_NESTING_H
