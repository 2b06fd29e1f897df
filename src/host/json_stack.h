// The stack jsoncpp's reader and writer need, and the check made before
// either runs: a native may run on a game thread whose stack is small, and
// both recurse once per nesting level.
//
// Why a check and not another mechanism: the reader and writer are
// jsoncpp's own (the definition of what the library accepts and writes), so
// their recursion cannot be bounded from outside, and running them on a
// bigger stack would mean starting a thread. What can be known cheaply is
// the depth of a text (one pass over its bytes, see TextNesting) or of a
// value (one walk, ValueNesting) and how much of this thread's stack is
// left (thread_stack.h); the work runs only when its levels, at the costs
// measured below with a margin, fit in what is left.
#ifndef VANDREL_HOST_JSON_STACK_H
#define VANDREL_HOST_JSON_STACK_H

#include <json/json.h>

#include <cstddef>
#include <string_view>

#include "host/json_nesting.h"

namespace vandrel {

// Measured by painting a thread's stack and reading how far down the work
// wrote (tests/host/json_stack_test.cpp checks every figure here against
// that measurement on each build the stages make; docs/testing.md lists the
// figures). Per level, jsoncpp 1.9.5 as Debian builds it (g++ 12, -O2):
//
//                 x86-64   aarch64
//   read  array     368      352     readValue + readArray
//   read  object    544      512     readValue + readObject
//   write array     144      144     writeValue + writeArrayValue
//   write object    176      160     writeValue
//
// The costs used are a quarter above the largest, for a jsoncpp that another
// compiler built (the NDK's, for Android). Width does not change them: the
// reader and writer walk a level's members in a loop. One recursion inside
// the reader is not per level of its own: a duplicate key's value replaces
// the earlier one, which jsoncpp destroys where it stands, recursively, at
// 192 B per level with two members per level, 304 B with a hundred, 416 B
// with ten thousand; so the levels costed here cover it up to about 10^5
// members per level, past which a text needs hundreds of megabytes.
constexpr LevelCosts kReadLevelCost{464, 680};
constexpr LevelCosts kWriteLevelCost{184, 224};

// What a read or a write needs besides its levels, below the check: the
// innermost value's own frames (a number read through a stream, a real
// written with snprintf), the reader's refusal at its limit (the throw and
// the unwinder at the deepest point), the allocator, and the calls from the
// check down to jsoncpp. Measured at most 7.9 KiB for a read (aarch64) and
// 7.2 KiB for a write (x86-64 under AddressSanitizer); kept a quarter above,
// rounded up.
constexpr std::size_t kReadBase = 12 * 1024;
constexpr std::size_t kWriteBase = 12 * 1024;

// Throws JsonTooDeepError unless the calling thread's stack has room for
// ToolKit's reader to read `text`.
void RequireStackToRead(std::string_view text);

// Throws JsonTooDeepError unless the calling thread's stack has room for
// ToolKit's writer to write `value`; std::bad_alloc when it cannot walk it.
void RequireStackToWrite(const Json::Value& value);

// The stack reading `text` needs: its costed levels and the base.
std::size_t StackToRead(std::string_view text) noexcept;

// The stack writing `value` needs. Throws std::bad_alloc.
std::size_t StackToWrite(const Json::Value& value);

}  // namespace vandrel

#endif  // VANDREL_HOST_JSON_STACK_H
