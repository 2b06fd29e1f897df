/*
 * Checks that the calling thread's stack can hold a recursive read of a JSON text, and throws if
 * not. A bound from the text's length comes first; TextNesting scans only when that bound does not
 * fit. The read must follow on the same thread, at about the same stack depth.
 */
#include "jsontext/json_stack.h"

#include <algorithm>
#include <string>

#include "jsontext/json_too_deep_error.h"
#include "jsontext/thread_stack.h"

namespace vandrel {
namespace {

std::string KiB(std::size_t bytes) { return std::to_string((bytes + 1023) / 1024) + " KiB"; }

[[noreturn]] void RefuseTooDeep(const char* what, std::size_t levels, std::size_t need,
                                std::size_t left) {
  throw JsonTooDeepError(std::string(what) + " nests too deeply for this thread (" +
                         std::to_string(levels) + " levels need " + KiB(need) + " of stack, " +
                         KiB(left) + " left)");
}

}  // namespace

std::size_t StackToRead(std::string_view text) noexcept {
  return kReadBase + TextNesting(text, kReadLevelCost).stack;
}

void RequireStackToRead(std::string_view text) {
  const std::size_t left = StackLeft();
  // A text nests no deeper than it has bytes, so a short one needs no scan.
  const std::size_t most_levels = std::min(text.size(), jsoncpp::kMaxDepth);
  // Every level is costed as the dearer kind: 100 bytes need at most 12288 + 100 * 680 = 80288.
  // With 692288 bytes left, no text is scanned.
  if (kReadBase + most_levels * std::max(kReadLevelCost.array, kReadLevelCost.object) <= left)
    return;
  const JsonNesting nesting = TextNesting(text, kReadLevelCost);
  const std::size_t need = kReadBase + nesting.stack;
  if (need > left) RefuseTooDeep("JSON text", nesting.levels, need, left);
}

}  // namespace vandrel
