#include "jsontext/plain_object.h"

#include <cstring>

#include "jsontext/json_number.h"
#include "jsontext/json_quote.h"
#include "jsontext/json_scan.h"
#include "jsontext/request_layout.h"
#include "jsontext/simd_scan.h"

namespace vandrel::plain_object {
namespace {

// A member as read: its key, and its "key":value text: in the request, or,
// when `text` is null, in the level's made text.
struct Found {
  const char* key;
  uint64_t head;
  uint32_t key_size;
  uint32_t size;
  const char* text;
};

bool SameKeys(const Order& order, const Found* found, size_t count) {
  if (order.count != count) return false;
  for (size_t i = 0; i < count; ++i) {
    const Found& member = found[i];
    if (member.head != order.heads[i] || member.key_size != order.sizes[i]) return false;
    if (member.key_size > 8 &&
        std::memcmp(member.key + 8, order.keys[i] + 8, member.key_size - 8) != 0)
      return false;
  }
  return true;
}

// Byte order, a key before the longer keys it begins (as request_layout.cpp
// orders members).
int CompareKeys(const Found& a, const Found& b) {
  if (a.head != b.head) return a.head < b.head ? -1 : 1;
  const int order = std::memcmp(a.key, b.key, a.key_size < b.key_size ? a.key_size : b.key_size);
  if (order != 0) return order;
  return a.key_size < b.key_size ? -1 : a.key_size > b.key_size ? 1 : 0;
}

// The mask of a word's first `bytes` bytes.
uint64_t BytesBelow(size_t bytes) {
  return bytes >= 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * bytes)) - 1;
}

// Sorts the members into `order` (equal keys in the order read) and keeps
// the last of each run of equal keys. The keys a look may be held to are
// those with sixteen bytes readable from their quote: an object read again
// after its record failed meets the orders of the objects after it.
void FindOrder(const Found* found, size_t count, const char* end, uint64_t run, Order* order) {
  uint8_t sorted[kMostMembers];
  for (size_t i = 0; i < count; ++i) {
    size_t j = i;
    while (j > 0 && CompareKeys(found[i], found[sorted[j - 1]]) < 0) {
      sorted[j] = sorted[j - 1];
      --j;
    }
    sorted[j] = static_cast<uint8_t>(i);
  }
  order->run = run;
  order->count = static_cast<uint32_t>(count);
  order->written_count = 0;
  order->looked_count = 0;
  order->key_steps = false;
  for (size_t i = 0; i < count; ++i) {
    order->keys[i] = found[i].key;
    order->heads[i] = found[i].head;
    order->sizes[i] = found[i].key_size;
    const size_t look = found[i].key_size + 3;  // "key":
    if (order->looked_count == i && look <= 16 && end - found[i].key >= 15) {
      order->looks[i][0] = BytesBelow(look);
      order->looks[i][1] = look <= 8 ? 0 : BytesBelow(look - 8);
      ++order->looked_count;
    }
    for (uint32_t k = 0; k < found[i].key_size; ++k) {
      if (static_cast<unsigned char>(found[i].key[k]) >= 0x80) order->key_steps = true;
    }
    const bool superseded =
        i + 1 < count && CompareKeys(found[sorted[i]], found[sorted[i + 1]]) == 0;
    if (!superseded) order->written[order->written_count++] = sorted[i];
  }
}

// Whether the bytes at q begin with the "key": of the order's member i as
// it stood in the request, with at least sixteen bytes readable at each.
inline bool LooksAs(const Order& order, size_t i, const char* q) {
  using W = simd_scan::Word;
  const char* const key = order.keys[i] - 1;
  return (((W::Load(q) ^ W::Load(key)) & order.looks[i][0]) |
          ((W::Load(q + 8) ^ W::Load(key + 8)) & order.looks[i][1])) == 0;
}

// Whether the keys found are the order's, each settled by one look: the
// members begin sixteen bytes or more before `end`.
bool LooksAllAs(const Order& order, const Found* found, size_t count, const char* end) {
  if (order.count != count || order.looked_count != count || end - found[count - 1].key < 15)
    return false;
  for (size_t i = 0; i < count; ++i) {
    if (!LooksAs(order, i, found[i].key - 1)) return false;
  }
  return true;
}

// The order of these keys: a known one (made the latest), or one found now.
// Records of two shapes in turn have the order before's keys, which one
// look at each settles; otherwise the keys' heads are filled in first.
const Order& OrderOf(Found* found, size_t count, const char* end, uint64_t run, Orders* orders) {
  if (orders->before().run == run && LooksAllAs(orders->before(), found, count, end)) {
    orders->SwapLatest();
    return orders->latest();
  }
  for (size_t i = 0; i < count; ++i) {
    found[i].head = request_layout::KeyHead(found[i].key, found[i].key_size,
                                            static_cast<size_t>(end - found[i].key));
  }
  if (orders->latest().run == run && SameKeys(orders->latest(), found, count))
    return orders->latest();
  if (orders->before().run == run && SameKeys(orders->before(), found, count)) {
    orders->SwapLatest();
    return orders->latest();
  }
  if (orders->latest().run == run) orders->SwapLatest();
  FindOrder(found, count, end, run, &orders->latest());
  return orders->latest();
}

}  // namespace

namespace {

const char* WriteOne(const char* p, const char* end, uint64_t run, size_t level, Scratch* scratch,
                     TextBuffer* text);

// The text of a member whose value at `value` is not plain: its "key": at
// q, of `key_text` bytes, with its steps escaped, then a real as the writer
// writes it or, at the first level, a plain object in its own order.
// Appended to `made`; returns the end of the value, or null when it is not
// such one. Out of line: most members are plain.
__attribute__((noinline)) const char* MakeMember(const char* q, size_t key_text, const char* value,
                                                 const char* end, uint64_t run, size_t level,
                                                 Scratch* scratch, TextBuffer* made) {
  if (value == end) return nullptr;
  made->Commit(EscapeThreeByteSteps(q, key_text, end, made->Room(2 * key_text + kStepsSlack)));
  if (*value == '{') {
    if (level + 1 == Scratch::kLevels) return nullptr;
    return WriteOne(value, end, run, level + 1, scratch, made);
  }
  if (*value != '-' && !json_scan::IsDigit(*value)) return nullptr;
  json_scan::NumberToken token;
  if (!json_scan::ScanNumber(value, end, &token) || token.integer) return nullptr;
  double real = 0;
  if (!ReadJsonReal(value, static_cast<size_t>(token.end - value), &real)) return nullptr;
  made->Commit(WriteJsonReal(real, made->Room(kMaxNumberText)));
  return token.end;
}

// One plain object at p, as WritePlainObject writes it, at a level of
// objects inside such objects (0 for the object given). Out of line: each
// record of an array, and each object inside one, is written by one call.
__attribute__((noinline)) const char* WriteOne(const char* p, const char* end, uint64_t run,
                                               size_t level, Scratch* scratch, TextBuffer* text) {
  Orders* const orders = &scratch->orders[level];
  TextBuffer& made = scratch->made[level];
  made.clear();
  bool made_any = false;
  Found found[kMostMembers];
  uint32_t made_at[kMostMembers];  // where each member's text is made, if it is
  size_t count = 0;
  size_t total = 1;  // '{', then each member's text and a comma or '}'
  // The records of an array have the keys of the one before, mostly: each
  // key is first held to the latest order's key in its place, "key": as it
  // stood in the request, which one look at the bytes settles. `looked` is
  // how many of its keys may be so held, none once one is not the same.
  const Order* const latest = orders->latest().run == run ? &orders->latest() : nullptr;
  size_t looked = latest != nullptr ? latest->looked_count : 0;
  // Whether a key or a value has three-byte steps; the keys held to the
  // latest order's have them when that order's keys do.
  bool steps = latest != nullptr && latest->key_steps;
  size_t sizes = 0;  // the sizes of the member texts taken from the request, or-ed
  const char* q = p + 1;
  for (;;) {
    const char* key_end;
    if (count < looked && end - q >= 16 && LooksAs(*latest, count, q)) {
      key_end = q + latest->sizes[count] + 2;
    } else {
      looked = 0;
      if (q == end || *q != '"' || count == kMostMembers) return nullptr;
      key_end = plain_value::StringEnd(q, end, &steps);
      if (key_end == nullptr || key_end == end || *key_end != ':') return nullptr;
    }
    Found& member = found[count++];
    member.key = q + 1;
    member.key_size = static_cast<uint32_t>(key_end - 1 - member.key);
    // A real's integer part is a plain value that a member does not end.
    const char* value_end = PlainValueEnd(key_end + 1, end, &steps);
    if (value_end != nullptr && value_end != end && (*value_end == ',' || *value_end == '}')) {
      member.text = q;
      member.size = static_cast<uint32_t>(value_end - q);
      sizes |= member.size;
    } else {
      const size_t at = made.size();
      value_end = MakeMember(q, static_cast<size_t>(key_end + 1 - q), key_end + 1, end, run, level,
                             scratch, &made);
      if (value_end == nullptr || value_end == end || (*value_end != ',' && *value_end != '}'))
        return nullptr;
      member.text = nullptr;
      made_at[count - 1] = static_cast<uint32_t>(at);
      member.size = static_cast<uint32_t>(made.size() - at);
      made_any = true;
    }
    total += member.size + 1;
    q = value_end + 1;
    if (*value_end == '}') break;
  }

  const Order& order =
      looked != 0 && count == latest->count ? *latest : OrderOf(found, count, end, run, orders);
  // Members of up to kSlack bytes are copied as kSlack bytes, from a request
  // that has them and into room that has them. With three-byte steps, each
  // written in six bytes, the text may take twice its room in the request.
  // Each member is followed by a comma, the last of which becomes the '}'.
  constexpr size_t kSlack = 32;
  static_assert(kSlack >= kStepsSlack, "");
  char* o = text->Room((steps ? 2 * total : total) + kSlack);
  *o++ = '{';
  if (steps || made_any) {
    for (uint32_t i = 0; i < order.written_count; ++i) {
      const Found& member = found[order.written[i]];
      if (member.text == nullptr) {
        std::memcpy(o, made.data() + made_at[order.written[i]], member.size);
        o += member.size;
      } else if (steps) {
        o = EscapeThreeByteSteps(member.text, member.size, end, o);
      } else {
        std::memcpy(o, member.text, member.size);
        o += member.size;
      }
      *o++ = ',';
    }
  } else if (sizes < kSlack && end - q >= static_cast<std::ptrdiff_t>(kSlack)) {
    // Every member's text begins before q: kSlack bytes are readable at each.
    for (uint32_t i = 0; i < order.written_count; ++i) {
      const Found& member = found[order.written[i]];
      std::memcpy(o, member.text, 16);
      std::memcpy(o + 16, member.text + 16, 16);
      o += member.size;
      *o++ = ',';
    }
  } else {
    for (uint32_t i = 0; i < order.written_count; ++i) {
      const Found& member = found[order.written[i]];
      std::memcpy(o, member.text, member.size);
      o += member.size;
      *o++ = ',';
    }
  }
  o[-1] = '}';
  text->Commit(o);
  return q;
}

}  // namespace

// Out of line even where the whole library is optimised at once: the walk
// that calls it is in line in the request writer.
__attribute__((noinline)) const char* WritePlainObject(const char* p, const char* end,
                                                       bool in_array, uint64_t run,
                                                       Scratch* scratch, TextBuffer* text) {
  const char* after = WriteOne(p, end, run, 0, scratch, text);
  if (after == nullptr || !in_array) return after;
  // The records that follow it in its array, while they are plain.
  while (end - after >= 2 && after[0] == ',' && after[1] == '{') {
    const size_t size = text->size();
    text->Put(',');
    const char* next = WriteOne(after + 1, end, run, 0, scratch, text);
    if (next == nullptr) {
      text->Commit(text->data() + size);
      break;
    }
    after = next;
  }
  return after;
}

}  // namespace vandrel::plain_object
