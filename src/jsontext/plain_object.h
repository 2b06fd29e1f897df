// A leaf object of compact plain text, written in jsoncpp's order in one
// step: the records of a request's arrays, mostly.
//
// A plain value is one that jsoncpp writes as it stands in compact text: a
// string of plain bytes (json_scan.h), an integer of strict form up to 18
// digits (which always fits) other than -0, true, false, null, or an array
// of such scalars. A plain object holds only members with a plain key and a
// plain value, with no whitespace anywhere: its text in jsoncpp's order is
// '{', its members' "key":value texts as they stand in the request, sorted
// by key (byte order, a key before the longer keys it begins, the last of
// equal keys kept) and joined by commas, and '}'. Anything else is not
// plain, and nothing is written for it.
#ifndef VANDREL_JSONTEXT_PLAIN_OBJECT_H
#define VANDREL_JSONTEXT_PLAIN_OBJECT_H

#include <cstddef>
#include <cstdint>
#include <cstring>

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
  const char* keys[kMostMembers];
  uint64_t heads[kMostMembers];  // the first eight bytes of each, big-endian, zeros past its end
  uint32_t sizes[kMostMembers];
  uint8_t written[kMostMembers];
};

// The last two orders found, the latest first: records with the keys of
// one of them, in its order, are written in that order unsorted.
struct Orders {
  Order latest;
  Order before;
};

namespace plain_value {

// Most strings close within a block, which one look finds.
inline const char* StringEnd(const char* p, const char* end) {
  const char* stop;
  if (end - p > 16) {
    const size_t run = json_scan::PlainRun16(p + 1);
    if (run < 16) return p[1 + run] == '"' ? p + run + 2 : nullptr;
    stop = json_scan::ScanPlain(p + 17, end);
  } else {
    stop = json_scan::ScanPlain(p + 1, end);
  }
  return stop < end && *stop == '"' ? stop + 1 : nullptr;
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

// A plain value other than an array.
inline const char* ScalarEnd(const char* p, const char* end) {
  switch (*p) {
    case '"':
      return StringEnd(p, end);
    case 't':
      return LiteralEnd(p, end, "true", 4);
    case 'f':
      return LiteralEnd(p, end, "false", 5);
    case 'n':
      return LiteralEnd(p, end, "null", 4);
    default:
      return IntegerEnd(p, end);
  }
}

inline const char* ArrayEnd(const char* p, const char* end) {
  ++p;
  if (p < end && *p == ']') return p + 1;
  for (;;) {
    if (p == end) return nullptr;
    p = ScalarEnd(p, end);
    if (p == nullptr || p == end) return nullptr;
    if (*p == ']') return p + 1;
    if (*p++ != ',') return nullptr;
  }
}

}  // namespace plain_value

// The end of the plain value at p, or null when it is not one. Reads
// nothing at or past `end`. In line: the request writer tries most of a
// request's values.
inline const char* PlainValueEnd(const char* p, const char* end) {
  if (p == end) return nullptr;
  return *p == '[' ? plain_value::ArrayEnd(p, end) : plain_value::ScalarEnd(p, end);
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
                             Orders* orders, TextBuffer* text);

}  // namespace vandrel::plain_object

#endif  // VANDREL_JSONTEXT_PLAIN_OBJECT_H
