// The stack jsoncpp's reader needs, and the check made before it runs: a
// native may run on a game thread whose stack is small, and the reader
// recurses once per nesting level. (Writing needs no such check: the
// compact writer, jsontext/compact_json.h, keeps a stack of its own.)
//
// Why a check and not another mechanism: the reader is jsoncpp's own (the
// definition of what the library accepts), so its recursion cannot be
// bounded from outside, and running it on a bigger stack would mean
// starting a thread. What can be known cheaply is the depth of a text (one
// pass over its bytes, see TextNesting) and how much of this thread's stack
// is left (thread_stack.h); the read runs only when its levels, at the
// costs measured below with a margin, fit in what is left.
#ifndef VANDREL_JSONTEXT_JSON_STACK_H
#define VANDREL_JSONTEXT_JSON_STACK_H

#include <cstddef>
#include <string_view>

#include "jsontext/json_nesting.h"

namespace vandrel {

// Measured by painting a thread's stack and reading how far down the work
// wrote (tests/jsontext/json_stack_test.cpp checks every figure here against
// that measurement on each build the stages make; docs/testing.md lists the
// figures). Per level, jsoncpp 1.9.5 as Debian builds it (g++ 12, -O2):
//
//                 x86-64   aarch64
//   read  array     368      352     readValue + readArray
//   read  object    544      512     readValue + readObject
//
// The costs used are a quarter above the largest, for a jsoncpp that another
// compiler built (the NDK's, for Android). Width does not change them: the
// reader walks a level's members in a loop. One recursion inside the reader
// is not per level of its own: a duplicate key's value replaces the earlier
// one, which jsoncpp destroys where it stands, recursively, at 192 B per
// level with two members per level, 304 B with a hundred, 416 B with ten
// thousand; so the levels costed here cover it up to about 10^5 members per
// level, past which a text needs hundreds of megabytes.
constexpr LevelCosts kReadLevelCost{464, 680};

// What a read needs besides its levels, below the check: the innermost
// value's own frames (a number read through a stream), the reader's refusal
// at its limit (the throw and the unwinder at the deepest point), the
// allocator, and the calls from the check down to jsoncpp. Measured at most
// 7.9 KiB (aarch64); kept a quarter above, rounded up.
constexpr std::size_t kReadBase = 12 * 1024;

// Throws JsonTooDeepError unless the calling thread's stack has room for
// ToolKit's reader to read `text`.
void RequireStackToRead(std::string_view text);

// The stack reading `text` needs: its costed levels and the base.
std::size_t StackToRead(std::string_view text) noexcept;

}  // namespace vandrel

#endif  // VANDREL_JSONTEXT_JSON_STACK_H
