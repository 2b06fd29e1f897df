// An object of compact plain text, written in jsoncpp's order in one step:
// the records of a request's arrays, mostly.
//
// A plain value is one that jsoncpp writes as it stands in compact text,
// but for its three-byte UTF-8 steps: a string of plain bytes (json_scan.h)
// and such steps (CJK text, mostly), each of which the writer writes as
// \uXXXX; an integer of strict form up to 18 digits (which always fits)
// other than -0, true, false, null, or an array of such scalars and arrays
// of them. A plain object holds only members with a plain key and a value
// that is plain, a real (a number with a fraction or an exponent), or, in
// an object that is not itself inside one, a plain object; with no
// whitespace anywhere. Its text in jsoncpp's order is '{', its members'
// "key":value texts, sorted by key (byte order, a key before the longer
// keys it begins, the last of equal keys kept) and joined by commas, and
// '}'. A member's text is its text in the request with its steps escaped,
// or, for a real or an object, its key so and the value as jsoncpp writes
// it. Anything else is not plain, and nothing is written for it.
#ifndef VANDREL_JSONTEXT_PLAIN_OBJECT_H
#define VANDREL_JSONTEXT_PLAIN_OBJECT_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "jsontext/json_quote.h"
#include "jsontext/json_scan.h"
#include "jsontext/text_buffer.h"

namespace vandrel::plain_object {

// Larger objects go the general way.
constexpr size_t kMostMembers = 16;

// The keys of a plain object as read, and which of its members are
// written, in turn.
struct Order {
  uint64_t run = 0;  // the call it was found in; older ones are void
  uint32_t count = 0;
  uint32_t written_count = 0;
  // How many of the first keys one look at a record's bytes tells: each
  // takes at most sixteen bytes as "key":, with sixteen readable there.
  uint32_t looked_count = 0;
  bool key_steps = false;  // whether any key has three-byte steps
  const char* keys[kMostMembers];
  uint64_t heads[kMostMembers];     // the first eight bytes of each, big-endian, zeros past its end
  uint64_t looks[kMostMembers][2];  // masks of "key":'s bytes among a look's 0..7 and 8..15
  uint32_t sizes[kMostMembers];
  uint8_t written[kMostMembers];
};

// The last two orders found: records with the keys of one of them, in its
// order, are written in that order unsorted. Records of two shapes in turn
// make each the latest in turn, which changes an index, not the orders.
struct Orders {
  Order orders[2];
  uint8_t latest_at = 0;
  Order& latest() { return orders[latest_at]; }
  Order& before() { return orders[latest_at ^ 1]; }
  void SwapLatest() { latest_at ^= 1; }
};

// What the writer keeps from one object to the next, for the objects it is
// given and for the objects inside them: the orders, and the texts of the
// members whose text it makes (reals, objects).
struct Scratch {
  static constexpr size_t kLevels = 2;
  Orders orders[kLevels];
  TextBuffer made[kLevels];
};

namespace plain_value {

// A three-byte step the writer escapes without a look at its other bytes
// (json_quote.h), all of them before `end`: neither of those may end the
// string or begin an escape.
inline bool IsThreeByteStep(const char* q, const char* end) {
  return end - q >= 3 && IsPlainThreeByteLead(static_cast<unsigned char>(q[0])) &&
         json_scan::IsRaw(q[1]) && json_scan::IsRaw(q[2]);
}

// The rest of a string from `stop`, where its plain run ends: three-byte
// steps and plain runs up to the closing quote. A run of steps (CJK text)
// is taken a step at a time. Out of line: most strings have none.
__attribute__((noinline)) inline const char* StepsThenEnd(const char* stop, const char* end) {
  while (stop < end) {
    const unsigned char c = static_cast<unsigned char>(*stop);
    if (c == '"') return stop + 1;
    if (IsThreeByteStep(stop, end)) {
      stop += 3;
    } else if (json_scan::IsPlain(c)) {
      stop = json_scan::ScanPlain(stop + 1, end);
    } else {
      return nullptr;
    }
  }
  return nullptr;
}

// Most strings close within a block, which one look finds. *steps is set
// when the string has three-byte steps (or when it is not plain after all).
inline const char* StringEnd(const char* p, const char* end, bool* steps) {
  const char* stop;
  if (end - p > 16) {
    const size_t run = json_scan::PlainRun16(p + 1);
    if (run < 16) {
      if (p[1 + run] == '"') return p + run + 2;
      *steps = true;
      return StepsThenEnd(p + 1 + run, end);
    }
    stop = json_scan::ScanPlain(p + 17, end);
  } else {
    stop = json_scan::ScanPlain(p + 1, end);
  }
  if (stop < end && *stop == '"') return stop + 1;
  *steps = true;
  return StepsThenEnd(stop, end);
}

inline const char* LiteralEnd(const char* p, const char* end, const char* word, size_t size) {
  return static_cast<size_t>(end - p) >= size && std::memcmp(p, word, size) == 0 ? p + size
                                                                                 : nullptr;
}

inline const char* IntegerEnd(const char* p, const char* end) {
  const char* digits = p < end && *p == '-' ? p + 1 : p;
  if (digits == end || !json_scan::IsDigit(*digits)) return nullptr;
  if (*digits == '0') {
    // "0" alone: "-0" is written 0, "01" is not strict.
    if (digits != p || (digits + 1 < end && json_scan::IsDigit(digits[1]))) return nullptr;
    return digits + 1;
  }
  // Up to 18 digits: a block tells most, bytes the rest.
  size_t count = 0;
  if (end - digits >= 16) {
    count = json_scan::DigitRun16(digits);
    if (count < 16) return digits + count;
  }
  while (digits + count < end && json_scan::IsDigit(digits[count]) && count <= 18) ++count;
  return count <= 18 ? digits + count : nullptr;
}

template <bool kInside = false>
inline const char* ArrayEnd(const char* p, const char* end, bool* steps);

// A plain value other than an array, or, with kArrays, an array of scalars
// too: its first byte tells which to read.
template <bool kArrays = false>
inline const char* ScalarEnd(const char* p, const char* end, bool* steps) {
  // Strings and integers, the most of them, before the rest.
  if (*p == '"') return StringEnd(p, end, steps);
  if (json_scan::IsDigit(*p) || *p == '-') return IntegerEnd(p, end);
  switch (*p) {
    case 't':
      return LiteralEnd(p, end, "true", 4);
    case 'f':
      return LiteralEnd(p, end, "false", 5);
    case 'n':
      return LiteralEnd(p, end, "null", 4);
    case '[':
      if constexpr (kArrays) return ArrayEnd<true>(p, end, steps);
      return nullptr;
    default:
      return nullptr;
  }
}

// An array whose elements are scalars or, in an outer array only, arrays
// of scalars: a plain value holds at most two levels of arrays.
template <bool kInside>
inline const char* ArrayEnd(const char* p, const char* end, bool* steps) {
  ++p;
  if (p < end && *p == ']') return p + 1;
  for (;;) {
    if (p == end) return nullptr;
    p = ScalarEnd<!kInside>(p, end, steps);
    if (p == nullptr || p == end) return nullptr;
    if (*p == ']') return p + 1;
    if (*p++ != ',') return nullptr;
  }
}

}  // namespace plain_value

// The levels of arrays a plain value may hold, whose elements are that
// many levels further in than the value.
constexpr size_t kArrayLevels = 2;

// The end of the plain value at p, or null when it is not one; *steps is
// set when it has three-byte steps. Reads nothing at or past `end`. In
// line: the request writer tries most of a request's values.
inline const char* PlainValueEnd(const char* p, const char* end, bool* steps) {
  if (p == end) return nullptr;
  return *p == '[' ? plain_value::ArrayEnd(p, end, steps) : plain_value::ScalarEnd(p, end, steps);
}

// For the object at p (its '{'): when it is plain, appends its text in
// jsoncpp's order to `text` and returns the end of the object in the
// request; otherwise returns null and leaves `text` as it was. An object
// `in_array` is an element: the plain objects that follow it in the array,
// each after one comma, are written too, with their commas, and the end of
// the last is returned. `run` names the call, whose request the orders
// point into. Reads nothing at or past `end`. Throws std::bad_alloc when
// the text cannot grow.
const char* WritePlainObject(const char* p, const char* end, bool in_array, uint64_t run,
                             Scratch* scratch, TextBuffer* text);

}  // namespace vandrel::plain_object

#endif  // VANDREL_JSONTEXT_PLAIN_OBJECT_H
