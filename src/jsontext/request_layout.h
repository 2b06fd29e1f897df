// What the compact request writer records while it reads
// (compact_request.cpp), and how it puts that in jsoncpp's order at the end
// (request_layout.cpp).
//
// The text is written in the order of the request, except that an object's
// braces and the commas between its members are left out: members are put
// in order only when the whole request has been read, so no text is moved
// once per level of nesting. Every object is numbered in the order its '{'
// came; the objects inside a piece of the text are then a range of those
// numbers. Offsets are 32-bit (the writer takes requests up to 256 MiB).
// A plain object (plain_object.h) is written in its final order at once, a
// value like any other, and gets no number.
#ifndef VANDREL_JSONTEXT_REQUEST_LAYOUT_H
#define VANDREL_JSONTEXT_REQUEST_LAYOUT_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "jsontext/plain_object.h"
#include "jsontext/result_text.h"
#include "jsontext/text_buffer.h"

namespace vandrel::request_layout {

// A member as it is written, in its object's order.
struct Member {
  uint32_t text_begin;  // its "key":value in the text
  uint32_t text_end;
  uint32_t first_object;  // the objects inside its value
  uint32_t end_object;
};

// A member of an object still open. Its Member comes first, whole: sorting
// moves these in 16-byte pieces, and reading the Member back as one such
// piece lets store-to-load forwarding hand the load what the last move
// stored (a load that spans two stores cannot be forwarded and waits for
// both to reach the cache, on every member).
struct OpenMember {
  // Left unset: the reader fills every field as it reads the member, and
  // zeroing the record first would cost as much as filling it.
  OpenMember() {}

  Member place;
  uint64_t key_head;  // the first eight bytes of the key as a big-endian number, zeros past the end
  const char* key;    // its bytes as read: in the request, or in Layout::keys
  uint32_t key_size;
  uint32_t index;  // its place among its object's members as read, set when they are sorted
};

// A key as it was read.
struct KeyRef {
  const char* key;
  uint64_t head;
  uint32_t size;
};

// What sorting found for an object closed at a depth whose members were out
// of order: its keys as read, and which of them are written, in turn. A
// later object at that depth with the same keys in the same order (the
// records of an array, mostly) is written in that order unsorted. Each
// depth keeps the last kOrdersPerDepth orders found or matched, the latest
// first, so records with an optional member find theirs whether or not the
// one before had it.
struct KeyOrder {
  uint64_t run = 0;  // Layout::run when it was found; older ones are void
  std::vector<KeyRef> keys;
  std::vector<uint32_t> written;
};

struct Object {
  uint32_t text_begin;  // where its first member's text starts
  uint32_t text_end;
  uint32_t next;  // the first object after this one and those inside it
  uint32_t member_begin;
  uint32_t member_end;
};

// A container still open: for an object, its number and its first member.
struct Container {
  bool is_object;
  uint32_t object;
  uint32_t member_begin;
};

// One step of writing out, kept on a stack: an object's members, or a piece
// of the text with the objects in it put in place.
struct Step {
  bool members;
  // members: the object's first member, the next to write, the end.
  // piece:   the text still to write [at, end) and its objects [next, last).
  uint32_t at;
  uint32_t end;
  uint32_t next;
  uint32_t last;
};

// A thread's scratch, kept from one call to the next. Requests up to about
// 1 MiB fit in kKeptBytes a part: scratch given back after each call is
// taken again, and its pages faulted in again, by the next (in the JVM,
// with glibc, 1000 page faults and half again the time of a 1 MiB
// request); so a thread that seals such requests keeps a few MiB, and one
// that never does keeps what its requests needed. Parts past kKeptBytes
// are kept by the rule of thread_scratch.h, the whole Layout counted as one
// scratch.
struct Layout {
  static constexpr size_t kKeptBytes = size_t{4} << 20;
  static constexpr size_t kOrdersPerDepth = 2;

  TextBuffer text;
  TextBuffer keys;     // keys whose escapes make their bytes differ from the request's
  TextBuffer decoded;  // a string read the slow way
  std::vector<OpenMember> open_members;
  std::vector<Member> members;
  std::vector<Object> objects;
  std::vector<Container> containers;
  std::vector<Step> steps;
  std::vector<KeyOrder> orders;  // kOrdersPerDepth a depth, the top-level object's first
  plain_object::Scratch plain;   // of the plain objects, which are written in order at once
  uint64_t run = 1;              // the call the scratch serves; orders point into its request
  bool orders_grew = false;      // an order's keys passed kKeptBytes

  void Clear();
  void Trim();
  size_t HeldBytes() const;  // the room of every part
};

// A Layout as a thread's scratch (thread_scratch.h): every part of it keeps
// up to kKeptBytes, the only `kept` a Layout is used with, and more while
// the calls need it.
inline void ClearScratch(Layout& layout) { layout.Clear(); }
inline void TrimScratch(Layout& layout, size_t /*kept: Layout::kKeptBytes*/) { layout.Trim(); }

// The first eight bytes of a key as a big-endian number, zeros past its
// end. `readable` bytes can be read at `key` (at least `size`): with eight
// of them it is one load, without a round trip through memory.
inline uint64_t KeyHead(const char* key, size_t size, size_t readable) {
  uint64_t head = 0;
  if (readable >= 8) {
    std::memcpy(&head, key, sizeof head);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    head = __builtin_bswap64(head);
#endif
    // Shifting all ones by 0 (a key of no bytes) masks all of them off.
    if (size < 8) head &= ~(~uint64_t{0} >> (8 * size));
    return head;
  }
  for (size_t i = 0; i < 8; ++i) {
    head <<= 8;
    if (i < size) head |= static_cast<unsigned char>(key[i]);
  }
  return head;
}

// Puts the members of a closed object (open_members from `first_member`
// on) in order, the last of equal keys kept, and moves them to `members`.
// `depth` is the number of containers around the object.
void CloseObject(Layout* layout, uint32_t object, size_t first_member, size_t depth);

// The text in its final order, the top-level object being object 0, in
// room for `capacity(size)` bytes for a text of at most `size` (or just
// those).
void WriteOut(Layout* layout, ResultText* out, size_t (*capacity)(size_t size));

}  // namespace vandrel::request_layout

#endif  // VANDREL_JSONTEXT_REQUEST_LAYOUT_H
