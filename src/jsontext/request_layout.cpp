#include "jsontext/request_layout.h"

#include <algorithm>
#include <cstring>

#include "jsontext/thread_scratch.h"

namespace vandrel::request_layout {
namespace {

uint32_t Offset(size_t value) { return static_cast<uint32_t>(value); }

template <typename T>
size_t Held(const std::vector<T>& items) {
  return items.capacity() * sizeof(T);
}

template <typename T>
void TrimVector(std::vector<T>* items) {
  if (Held(*items) > Layout::kKeptBytes) std::vector<T>().swap(*items);
}

// Byte order, a key before the longer keys it begins. Heads that differ
// decide alone: where one key has ended its zeros stand below any byte of
// the other, which it then begins.
int CompareKeys(const OpenMember& a, const OpenMember& b) {
  if (a.key_head != b.key_head) return a.key_head < b.key_head ? -1 : 1;
  const int order = std::memcmp(a.key, b.key, std::min(a.key_size, b.key_size));
  if (order != 0) return order;
  return a.key_size < b.key_size ? -1 : a.key_size > b.key_size ? 1 : 0;
}

// Equal keys stay in the order they were read, so the last of a run wins.
bool KeyThenPlace(const OpenMember& a, const OpenMember& b) {
  const int order = CompareKeys(a, b);
  return order != 0 ? order < 0 : a.place.text_begin < b.place.text_begin;
}

// Most objects have a few members: sorted by insertion, each member moved
// once to its place, with the heads compared in line.
constexpr std::ptrdiff_t kFewMembers = 16;

void InsertionSort(std::vector<OpenMember>::iterator first,
                   std::vector<OpenMember>::iterator last) {
  for (auto i = first + 1; i < last; ++i) {
    if (!KeyThenPlace(*i, *(i - 1))) continue;
    const OpenMember moving = *i;
    auto j = i;
    do {
      *j = *(j - 1);
      --j;
    } while (j != first && KeyThenPlace(moving, *(j - 1)));
    *j = moving;
  }
}

bool SameKey(const OpenMember& member, const KeyRef& key) {
  // The head holds a key of up to eight bytes whole.
  return member.key_head == key.head && member.key_size == key.size &&
         (key.size <= 8 || std::memcmp(member.key + 8, key.key + 8, key.size - 8) == 0);
}

bool HasKeys(const KeyOrder& order, uint64_t run, std::vector<OpenMember>::const_iterator first,
             std::vector<OpenMember>::const_iterator last) {
  if (order.run != run || order.keys.size() != static_cast<size_t>(last - first)) return false;
  for (const KeyRef& key : order.keys) {
    if (!SameKey(*first++, key)) return false;
  }
  return true;
}

void SwapOrders(KeyOrder* a, KeyOrder* b) {
  std::swap(a->run, b->run);
  a->keys.swap(b->keys);
  a->written.swap(b->written);
}

static_assert(Layout::kOrdersPerDepth == 2, "the depth's orders are its latest and the one before");

// An order known for this depth, if the members have its keys; it becomes
// the depth's latest.
const KeyOrder* KnownOrder(Layout* layout, std::vector<OpenMember>::const_iterator first,
                           std::vector<OpenMember>::const_iterator last, size_t depth) {
  const size_t slot = depth * Layout::kOrdersPerDepth;
  if (slot >= layout->orders.size()) return nullptr;
  KeyOrder* const latest = &layout->orders[slot];
  if (HasKeys(*latest, layout->run, first, last)) return latest;
  KeyOrder* const before = latest + 1;
  if (!HasKeys(*before, layout->run, first, last)) return nullptr;
  SwapOrders(latest, before);
  return latest;
}

// Numbers the members as read and keeps their keys, for KnownOrder, as the
// depth's latest order; a latest of this call becomes the one before.
KeyOrder& StartOrder(Layout* layout, std::vector<OpenMember>::iterator first,
                     std::vector<OpenMember>::iterator last, size_t depth) {
  const size_t slot = depth * Layout::kOrdersPerDepth;
  if (slot >= layout->orders.size()) layout->orders.resize(slot + Layout::kOrdersPerDepth);
  KeyOrder& order = layout->orders[slot];
  if (order.run == layout->run) SwapOrders(&order, &order + 1);
  order.run = layout->run;
  order.keys.clear();
  order.written.clear();
  uint32_t index = 0;
  for (auto it = first; it != last; ++it) {
    it->index = index++;
    order.keys.push_back({it->key, it->key_head, it->key_size});
  }
  if (Held(order.keys) > Layout::kKeptBytes) layout->orders_grew = true;
  return order;
}

}  // namespace

void Layout::Clear() {
  text.clear();
  keys.clear();
  decoded.clear();
  open_members.clear();
  members.clear();
  objects.clear();
  containers.clear();
  steps.clear();
  ++run;
}

size_t Layout::HeldBytes() const {
  size_t held = text.capacity() + keys.capacity() + decoded.capacity() + Held(open_members) +
                Held(members) + Held(objects) + Held(containers) + Held(steps) + Held(orders);
  for (const TextBuffer& made : plain.made) held += made.capacity();
  for (const KeyOrder& order : orders) held += Held(order.keys) + Held(order.written);
  return held;
}

void Layout::Trim() {
  // Every part grows with the request, so the share of the text's room
  // that the call filled stands for its share of the whole; the parts that
  // passed kKeptBytes stay or go together.
  const size_t held = HeldBytes();
  const double filled = text.capacity() == 0 ? 0.0
                                             : static_cast<double>(text.size()) /
                                                   static_cast<double>(text.capacity());
  if (KeepScratch(held, static_cast<size_t>(filled * static_cast<double>(held)), kKeptBytes))
    return;
  for (TextBuffer* buffer : {&text, &keys, &decoded, &plain.made[0], &plain.made[1]}) {
    if (buffer->capacity() > kKeptBytes) buffer->Release();
  }
  TrimVector(&open_members);
  TrimVector(&members);
  TrimVector(&objects);
  TrimVector(&containers);
  TrimVector(&steps);
  if (orders_grew) {
    std::vector<KeyOrder>().swap(orders);
    orders_grew = false;
  }
}

void CloseObject(Layout* layout, uint32_t object_index, size_t first_member, size_t depth) {
  std::vector<OpenMember>& open = layout->open_members;
  std::vector<Member>& members = layout->members;
  const auto first = open.begin() + static_cast<std::ptrdiff_t>(first_member);
  const auto last = open.end();
  Object& object = layout->objects[object_index];
  object.member_begin = Offset(members.size());
  // The top-level object has no siblings to share its order with.
  const bool may_repeat = depth > 0;
  const KeyOrder* known = may_repeat ? KnownOrder(layout, first, last, depth) : nullptr;
  if (known != nullptr) {
    for (const uint32_t index : known->written) {
      members.push_back(first[static_cast<std::ptrdiff_t>(index)].place);
    }
  } else {
    bool ordered = true;
    for (auto it = first; ordered && it != last && it + 1 != last; ++it) {
      ordered = CompareKeys(*it, *(it + 1)) < 0;
    }
    if (ordered) {
      for (auto it = first; it != last; ++it) members.push_back(it->place);
    } else {
      KeyOrder* order = may_repeat ? &StartOrder(layout, first, last, depth) : nullptr;
      if (last - first <= kFewMembers) {
        InsertionSort(first, last);
      } else {
        std::sort(first, last,
                  [](const OpenMember& a, const OpenMember& b) { return KeyThenPlace(a, b); });
      }
      for (auto it = first; it != last; ++it) {
        if (it + 1 != last && CompareKeys(*it, *(it + 1)) == 0) continue;
        members.push_back(it->place);
        if (order != nullptr) order->written.push_back(it->index);
      }
    }
  }
  object.member_end = Offset(members.size());
  object.text_end = Offset(layout->text.size());
  object.next = Offset(layout->objects.size());
  open.erase(first, last);
}

// Every byte of the text is copied at most once (a member dropped for a
// later equal key not at all), so the result needs no more than the text
// plus two braces per object and a comma per member.
//
// A piece of up to kSlack bytes, as most are, is copied as kSlack bytes
// whatever its length: the text is given that much room after its end, and
// so is `out`, and what a copy writes past a piece the next one overwrites.
void WriteOut(Layout* layout, ResultText* out, size_t (*capacity)(size_t size)) {
  constexpr size_t kSlack = 32;
  layout->text.Room(kSlack);
  const TextBuffer& text = layout->text;
  const std::vector<Member>& members = layout->members;
  const std::vector<Object>& objects = layout->objects;
  std::vector<Step>& steps = layout->steps;
  const size_t most = text.size() + 2 * objects.size() + members.size() + kSlack;
  char* const start = out->Resize(most, capacity != nullptr ? capacity(most) : most);
  char* o = start;
  const auto copy = [&](uint32_t from, uint32_t to) {
    const char* piece = text.data() + from;
    const size_t count = to - from;
    if (count <= kSlack) {
      std::memcpy(o, piece, 16);
      std::memcpy(o + 16, piece + 16, 16);
    } else {
      std::memcpy(o, piece, count);
    }
    o += count;
  };
  // Steps are filled in place, not built aside and copied.
  const auto push = [&](bool of_members, uint32_t at, uint32_t end, uint32_t next, uint32_t last) {
    Step& step = steps.emplace_back();
    step.members = of_members;
    step.at = at;
    step.end = end;
    step.next = next;
    step.last = last;
  };
  const auto open_object = [&](const Object& object) {
    *o++ = '{';
    push(true, object.member_begin, object.member_end, object.member_begin, 0);
  };

  open_object(objects[0]);
  while (!steps.empty()) {
    Step& step = steps.back();
    if (step.members) {
      // Members without objects in them, most of them, in one loop.
      uint32_t next = step.next;
      for (; next != step.end; ++next) {
        const Member& member = members[next];
        if (member.first_object != member.end_object) break;
        if (next != step.at) *o++ = ',';
        copy(member.text_begin, member.text_end);
      }
      if (next == step.end) {
        *o++ = '}';
        steps.pop_back();
        continue;
      }
      if (next != step.at) *o++ = ',';
      const Member& member = members[next];
      step.next = next + 1;
      push(false, member.text_begin, member.text_end, member.first_object, member.end_object);
      continue;
    }
    if (step.next == step.last) {
      copy(step.at, step.end);
      steps.pop_back();
      continue;
    }
    const Object& object = objects[step.next];
    copy(step.at, object.text_begin);
    step.at = object.text_end;
    step.next = object.next;
    open_object(object);  // `step` is not used after this
  }
  out->SetSize(static_cast<size_t>(o - start));
}

}  // namespace vandrel::request_layout
