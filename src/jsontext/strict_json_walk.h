// The grammar of strict JSON (RFC 8259), walked once for the code that
// reads it: the strict reader builds a tree as it goes
// (strict_json_reader.cpp), the compact request writer writes and lays out
// the request's text (compact_request.cpp), the payload tool's indenter
// indents it (tools/payload/pretty_json.cpp). The walk owns the structure:
// whitespace, brackets, member heads (a key, its colon), commas, a trailing
// comma, the depth limit and nothing after the value; the handler
// owns the tokens (what a string, a number or a literal is made into) and
// the stack of open containers, whose innermost kind it tells the walk.
//
// No recursion: a text nested to jsoncpp's limit costs no more machine
// stack than a flat one. The walk is a template on its handler, so the
// handler's members are compiled in line, as in a loop of its own.
//
// The depth rule is jsoncpp's unless the caller names another (DepthRule).
//
//   struct Handler {
//     bool InObject() const;                 // the innermost open container is an object
//     const char* Scalar(const char* p);     // a string, number or literal at p; past it, or null
//     const char* Key(const char* p);        // a member's key at p (its quote); past it, or null
//     void Member();                         // the key's colon read: its value comes next
//     void EndMember();                      // a member's value ended (a ',' or '}' may follow)
//     void NextElement();                    // a comma between two elements of an array
//     void BeginObject(const char* at);      // a '{' with members; at is at it
//     void BeginArray(const char* at);       // a '[' with elements
//     void EmptyObject(const char* at, const char* after);
//     void EmptyArray(const char* at, const char* after);
//     void EndObject(const char* after);     // after is past the '}'
//     void EndArray(const char* after);
//     // Optional: an object at p (its '{') taken whole as one value, inside
//     // the depth limit; past it, or null for the walk to walk it.
//     const char* WholeObject(const char* p);
//   };
#ifndef VANDREL_JSONTEXT_STRICT_JSON_WALK_H
#define VANDREL_JSONTEXT_STRICT_JSON_WALK_H

#include <cstddef>
#include <type_traits>
#include <utility>

#include "jsontext/json_scan.h"
#include "jsontext/jsoncpp_limits.h"

namespace vandrel {

enum class StrictWalk {
  // One value of strict form, with nothing but whitespace after it.
  kDone,
  // Strict up to a value inside jsoncpp::kMaxDepth containers, where
  // jsoncpp's reader throws whatever follows (DepthRule::kContainers: up to
  // a container opened there).
  kTooDeep,
  // Anything else: jsoncpp's reader defines it.
  kLeftToJsoncpp,
};

// How deep a text may nest. Either way the limit is jsoncpp::kMaxDepth
// open containers; the rule is a template argument, so a walk checks only
// its own.
enum class DepthRule {
  // jsoncpp's reader: a value inside the limit's containers is too deep,
  // whatever it is (even a scalar or a text that breaks off there).
  kJsoncpp,
  // A container opened inside the limit's containers is too deep, even an
  // empty one; a scalar there is not (the payload tool's indenter).
  kContainers,
};

namespace strict_json_walk {

template <typename Handler, typename = void>
struct TakesWholeObjects : std::false_type {};
template <typename Handler>
struct TakesWholeObjects<Handler,
                         std::void_t<decltype(std::declval<Handler&>().WholeObject(nullptr))>>
    : std::true_type {};

// A member's key and colon at p (just after '{' or ',' and the spaces
// after it); *at becomes the start of its value. jsoncpp reaches its depth
// limit as soon as it starts on a value nested past it, whatever follows.
template <DepthRule kRule, typename Handler>
__attribute__((always_inline)) inline StrictWalk MemberHead(const char** at, const char* end,
                                                            std::size_t depth, Handler& handler) {
  const char* p = *at;
  if (p == end || *p != '"') return StrictWalk::kLeftToJsoncpp;
  p = handler.Key(p);
  if (p == nullptr) return StrictWalk::kLeftToJsoncpp;
  if (p == end || *p != ':') {  // most keys have their colon right after them
    p = json_scan::SkipSpace(p, end);
    if (p == end || *p != ':') return StrictWalk::kLeftToJsoncpp;
  }
  if (kRule == DepthRule::kJsoncpp && depth >= jsoncpp::kMaxDepth) return StrictWalk::kTooDeep;
  handler.Member();
  *at = json_scan::SkipSpace(p + 1, end);
  return StrictWalk::kDone;
}

}  // namespace strict_json_walk

// Walks the value at p (whitespace before it skipped) to the end of the text.
template <DepthRule kRule = DepthRule::kJsoncpp, typename Handler>
StrictWalk WalkStrictJson(const char* p, const char* end, Handler& handler) {
  std::size_t depth = 0;  // containers open
  for (;;) {
    // A value at p, inside `depth` containers (not too many).
    if (p == end) return StrictWalk::kLeftToJsoncpp;
    const char* whole = nullptr;
    if constexpr (strict_json_walk::TakesWholeObjects<Handler>::value) {
      if (*p == '{') whole = handler.WholeObject(p);
    }
    if (whole != nullptr) {
      p = whole;
    } else if (*p == '{' || *p == '[') {
      if (kRule == DepthRule::kContainers && depth >= jsoncpp::kMaxDepth)
        return StrictWalk::kTooDeep;
      const bool is_object = *p == '{';
      const char* const at = p;
      p = json_scan::SkipSpace(p + 1, end);
      if (p != end && *p == (is_object ? '}' : ']')) {
        ++p;
        if (is_object) {
          handler.EmptyObject(at, p);
        } else {
          handler.EmptyArray(at, p);
        }
      } else {
        ++depth;
        if (is_object) {
          handler.BeginObject(at);
          const StrictWalk head = strict_json_walk::MemberHead<kRule>(&p, end, depth, handler);
          if (head != StrictWalk::kDone) return head;
        } else {
          handler.BeginArray(at);
          if (kRule == DepthRule::kJsoncpp && depth >= jsoncpp::kMaxDepth)
            return StrictWalk::kTooDeep;
        }
        continue;
      }
    } else {
      p = handler.Scalar(p);
      if (p == nullptr) return StrictWalk::kLeftToJsoncpp;
    }

    // A value has ended: close the containers it ends, up to a comma.
    for (;;) {
      p = json_scan::SkipSpace(p, end);
      if (depth == 0) return p == end ? StrictWalk::kDone : StrictWalk::kLeftToJsoncpp;
      if (handler.InObject()) {
        handler.EndMember();
        if (p != end && *p == ',') {
          p = json_scan::SkipSpace(p + 1, end);
          const StrictWalk head = strict_json_walk::MemberHead<kRule>(&p, end, depth, handler);
          if (head != StrictWalk::kDone) return head;
          break;
        }
        if (p == end || *p != '}') return StrictWalk::kLeftToJsoncpp;
        --depth;
        handler.EndObject(++p);
      } else {
        if (p != end && *p == ',') {
          p = json_scan::SkipSpace(p + 1, end);
          if (p != end && *p == ']') return StrictWalk::kLeftToJsoncpp;  // a trailing comma
          handler.NextElement();
          break;
        }
        if (p == end || *p != ']') return StrictWalk::kLeftToJsoncpp;
        --depth;
        handler.EndArray(++p);
      }
    }
  }
}

}  // namespace vandrel

#endif  // VANDREL_JSONTEXT_STRICT_JSON_WALK_H
