#include "codec/compact_request.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "codec/json_number.h"
#include "codec/json_quote.h"
#include "codec/json_scan.h"
#include "codec/json_unescape.h"
#include "codec/text_buffer.h"

namespace vandrel {
namespace {

constexpr size_t kMaxDepth = 1000;  // jsoncpp's stackLimit
// Offsets into the scratch text are 32-bit: at most eight bytes are written
// per byte read, plus "common".
constexpr size_t kMaxRequest = size_t{256} << 20;
constexpr size_t kMaxCommon = size_t{64} << 20;
// What a thread keeps of each part of its scratch between calls.
constexpr size_t kKeptBytes = size_t{128} << 10;

constexpr char kCommonKey[] = "common";
constexpr char kCommonHead[] = "\"common\":";

// The text is written in the order of the request, except that an object's
// braces and commas are left out: its members are put in order only when
// the whole request has been read, so no text is moved once per level of
// nesting. Every object is numbered in the order its '{' came; the objects
// inside a piece of text are then a range of those numbers.

// A member of an object still open.
struct OpenMember {
  const char* key;  // its bytes as read: in the request, or in the key buffer
  uint64_t key_head;  // its first eight bytes as a big-endian number, zeros after the end
  uint32_t key_size;
  uint32_t text_begin;  // its "key":value in the text
  uint32_t text_end;
  uint32_t first_object;  // the objects inside its value
  uint32_t end_object;
};

// A member that is written, in its object's order.
struct Member {
  uint32_t text_begin;
  uint32_t text_end;
  uint32_t first_object;
  uint32_t end_object;
};

struct Object {
  uint32_t text_begin;  // from its first member's key
  uint32_t text_end;
  uint32_t next;  // the first object after this one's own
  uint32_t member_begin;
  uint32_t member_end;
};

struct Container {
  bool is_object;
  uint32_t object;
  uint32_t member_begin;  // its first OpenMember
};

// Writing out: a piece of text with the objects [first, last) in it put in
// place, or an object's members (a = the first, b = the next, c = the end).
struct Step {
  bool members;
  uint32_t a;
  uint32_t b;
  uint32_t c;
  uint32_t d;
};

struct Scratch {
  TextBuffer text;
  TextBuffer keys;     // keys whose escapes make their bytes differ from the request's
  TextBuffer decoded;  // a string read the slow way
  std::vector<OpenMember> open_members;
  std::vector<Member> members;
  std::vector<Object> objects;
  std::vector<Container> containers;
  std::vector<Step> steps;

  void Clear() {
    text.clear();
    keys.clear();
    decoded.clear();
    open_members.clear();
    members.clear();
    objects.clear();
    containers.clear();
    steps.clear();
  }

  void Trim() {
    for (TextBuffer* buffer : {&text, &keys, &decoded}) {
      if (buffer->capacity() > kKeptBytes) buffer->Release();
    }
    TrimVector(&open_members);
    TrimVector(&members);
    TrimVector(&objects);
    TrimVector(&containers);
    TrimVector(&steps);
  }

  template <typename T>
  static void TrimVector(std::vector<T>* items) {
    if (items->capacity() * sizeof(T) > kKeptBytes) std::vector<T>().swap(*items);
  }
};

uint32_t Offset(size_t value) { return static_cast<uint32_t>(value); }

uint64_t KeyHead(const char* key, size_t size) {
  unsigned char bytes[8] = {};
  const size_t count = std::min<size_t>(size, sizeof bytes);
  for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<unsigned char>(key[i]);
  uint64_t head;
  std::memcpy(&head, bytes, sizeof head);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  head = __builtin_bswap64(head);
#endif
  return head;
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
  return order != 0 ? order < 0 : a.text_begin < b.text_begin;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Whether the digits of an integer token (no sign) fit Int64 (negative) or
// UInt64, where jsoncpp keeps it as an integer.
bool FitsInteger(const char* digits, size_t count, bool negative) {
  static constexpr char kMostNegative[] = "9223372036854775808";
  static constexpr char kMostPositive[] = "18446744073709551615";
  const char* limit = negative ? kMostNegative : kMostPositive;
  const size_t limit_size = negative ? sizeof kMostNegative - 1 : sizeof kMostPositive - 1;
  if (count != limit_size) return count < limit_size;
  return std::memcmp(digits, limit, count) <= 0;
}

class Road {
 public:
  Road(Scratch* scratch, std::string_view request, std::string_view common)
      : s_(*scratch),
        begin_(request.data()),
        end_(request.data() + request.size()),
        common_(common) {}

  CompactRequest Run(std::string* out);

 private:
  enum class Head { kValue, kTooDeep, kNotCertain };

  const char* SkipSpace(const char* p) const {
    // Compact text has none: one comparison says so.
    while (p < end_ && static_cast<unsigned char>(*p) <= ' ' &&
           (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t')) {
      ++p;
    }
    return p;
  }
  bool At(const char* p, char c) const { return p < end_ && *p == c; }

  CompactRequest WriteCommonOnly(std::string* out) const;
  const char* ReadString(const char* p, bool* escaped);
  const char* ReadNumber(const char* p);
  const char* ReadLiteral(const char* p);
  const char* ReadScalar(const char* p);
  Head ReadMemberHead(const char** at);
  void OpenObject();
  void CloseObject();
  void Write(std::string* out);

  Scratch& s_;
  const char* const begin_;
  const char* const end_;
  const std::string_view common_;
};

CompactRequest Road::WriteCommonOnly(std::string* out) const {
  out->clear();
  out->reserve(sizeof kCommonHead + common_.size() + 1);
  out->push_back('{');
  out->append(kCommonHead, sizeof kCommonHead - 1);
  out->append(common_.data(), common_.size());
  out->push_back('}');
  return CompactRequest::kWritten;
}

// p is at the opening quote. The bytes are written as the writer writes the
// decoded string, in one pass: a plain run is copied, an escape or a control
// byte written as the writer writes its character, and a UTF-8 step as the
// writer reads it, when its bytes are all in the request as they stand. A
// step cut short by the closing quote or by an escape takes what the escape
// decodes to, so the rest of that string is decoded first and then written.
const char* Road::ReadString(const char* p, bool* escaped) {
  TextBuffer& text = s_.text;
  ++p;
  const char* plain_end = json_scan::ScanPlain(p, end_);
  if (plain_end < end_ && *plain_end == '"') {  // most strings: plain from quote to quote
    const size_t run = static_cast<size_t>(plain_end - p);
    char* room = text.Room(run + 2);
    room[0] = '"';
    CopyBytes(room + 1, p, run);
    room[run + 1] = '"';
    text.Commit(room + run + 2);
    return plain_end + 1;
  }
  text.Put('"');
  for (;;) {
    const char* stop = json_scan::ScanPlain(p, end_);
    text.Append(p, static_cast<size_t>(stop - p));
    if (stop == end_) return nullptr;  // never closed
    p = stop;
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c == '"') {
      text.Put('"');
      return p + 1;
    }
    if (c == '\\') {
      *escaped = true;
      char bytes[4];
      size_t count = 0;
      p = DecodeJsonEscape(p, end_, bytes, &count);
      if (p == nullptr) return nullptr;
      text.Commit(EscapeJsonChars(bytes, count, text.Room(kMaxEscapeStep)));
      continue;
    }
    const size_t length = QuoteStepLength(c);
    bool whole = static_cast<size_t>(end_ - p) >= length;
    for (size_t k = 1; whole && k < length; ++k) whole = p[k] != '"' && p[k] != '\\';
    if (!whole) {
      s_.decoded.clear();
      const char* after = DecodeJsonString(p, end_, &s_.decoded, escaped);
      if (after == nullptr) return nullptr;
      AppendEscapedJson(s_.decoded.data(), s_.decoded.size(), &text);
      text.Put('"');
      return after;
    }
    text.Commit(EscapeOne(&p, p + length, text.Room(kMaxEscapeStep)));
  }
}

// Strict form only; an integer that fits is written as read ("-0" as 0),
// every other number as the double jsoncpp reads.
const char* Road::ReadNumber(const char* p) {
  const char* const start = p;
  const bool negative = *p == '-';
  if (negative) ++p;
  const char* const digits = p;
  if (At(p, '0')) {
    ++p;
  } else if (p < end_ && IsDigit(*p)) {
    while (p < end_ && IsDigit(*p)) ++p;
  } else {
    return nullptr;
  }
  const size_t digit_count = static_cast<size_t>(p - digits);
  bool integer = true;
  if (At(p, '.')) {
    ++p;
    if (p == end_ || !IsDigit(*p)) return nullptr;
    while (p < end_ && IsDigit(*p)) ++p;
    integer = false;
  }
  if (At(p, 'e') || At(p, 'E')) {
    ++p;
    if (At(p, '+') || At(p, '-')) ++p;
    if (p == end_ || !IsDigit(*p)) return nullptr;
    while (p < end_ && IsDigit(*p)) ++p;
    integer = false;
  }
  TextBuffer& text = s_.text;
  if (integer && FitsInteger(digits, digit_count, negative)) {
    if (negative && digit_count == 1 && *digits == '0') {
      text.Put('0');
    } else {
      text.Append(start, static_cast<size_t>(p - start));
    }
    return p;
  }
  double value = 0;
  if (!ReadJsonReal(start, static_cast<size_t>(p - start), &value)) return nullptr;
  text.Commit(WriteJsonReal(value, text.Room(kMaxNumberText)));
  return p;
}

const char* Road::ReadLiteral(const char* p) {
  for (const std::string_view word : {"true", "false", "null"}) {
    if (static_cast<size_t>(end_ - p) >= word.size() &&
        std::memcmp(p, word.data(), word.size()) == 0) {
      s_.text.Append(word.data(), word.size());
      return p + word.size();
    }
  }
  return nullptr;
}

const char* Road::ReadScalar(const char* p) {
  if (p == end_) return nullptr;
  switch (*p) {
    case '"': {
      bool escaped = false;
      return ReadString(p, &escaped);
    }
    case '-':
    case '0':
    case '1':
    case '2':
    case '3':
    case '4':
    case '5':
    case '6':
    case '7':
    case '8':
    case '9':
      return ReadNumber(p);
    case 't':
    case 'f':
    case 'n':
      return ReadLiteral(p);
    default:
      return nullptr;
  }
}

// A member's key and colon; *at is the first byte after '{' or ',' and the
// spaces after them. jsoncpp reaches its depth limit as soon as it starts
// reading a value nested past it, whatever follows.
Road::Head Road::ReadMemberHead(const char** at) {
  const char* p = *at;
  if (!At(p, '"')) return Head::kNotCertain;
  OpenMember& member = s_.open_members.emplace_back();
  member.text_begin = Offset(s_.text.size());
  member.first_object = Offset(s_.objects.size());
  bool escaped = false;
  const char* after = ReadString(p, &escaped);
  if (after == nullptr) return Head::kNotCertain;
  if (!escaped) {
    member.key = p + 1;
    member.key_size = Offset(static_cast<size_t>(after - 1 - member.key));
  } else {
    // Decoded keys take no more bytes than the request holds, so reserving
    // that once keeps the keys already decoded where they are.
    TextBuffer& keys = s_.keys;
    keys.Reserve(static_cast<size_t>(end_ - begin_));
    const size_t start = keys.size();
    bool unused = false;
    DecodeJsonString(p + 1, end_, &keys, &unused);
    member.key = keys.data() + start;
    member.key_size = Offset(keys.size() - start);
  }
  member.key_head = KeyHead(member.key, member.key_size);
  p = SkipSpace(after);
  if (!At(p, ':')) return Head::kNotCertain;
  s_.text.Put(':');
  if (s_.containers.size() >= kMaxDepth) return Head::kTooDeep;
  *at = p + 1;
  return Head::kValue;
}

void Road::OpenObject() {
  s_.containers.push_back(
      Container{true, Offset(s_.objects.size()), Offset(s_.open_members.size())});
  s_.objects.push_back(Object{Offset(s_.text.size()), 0, 0, 0, 0});
}

// Puts the object's members in order, the last of equal keys kept. The
// top-level object takes "common" as its last member, so it wins over a
// "common" of the request.
void Road::CloseObject() {
  const Container closed = s_.containers.back();
  s_.containers.pop_back();
  std::vector<OpenMember>& open = s_.open_members;
  if (s_.containers.empty()) {
    TextBuffer& text = s_.text;
    OpenMember common{};
    common.key = kCommonKey;
    common.key_size = sizeof kCommonKey - 1;
    common.key_head = KeyHead(common.key, common.key_size);
    common.text_begin = Offset(text.size());
    text.Append(kCommonHead, sizeof kCommonHead - 1);
    text.Append(common_.data(), common_.size());
    common.text_end = Offset(text.size());
    common.first_object = common.end_object = Offset(s_.objects.size());
    open.push_back(common);
  }
  const auto first = open.begin() + closed.member_begin;
  const auto last = open.end();
  bool ordered = true;
  for (auto it = first; ordered && it != last && it + 1 != last; ++it) {
    ordered = CompareKeys(*it, *(it + 1)) < 0;
  }
  if (!ordered) {
    std::sort(first, last, [](const OpenMember& a, const OpenMember& b) { return KeyThenPlace(a, b); });
  }

  Object& object = s_.objects[closed.object];
  object.member_begin = Offset(s_.members.size());
  for (auto it = first; it != last; ++it) {
    if (!ordered && it + 1 != last && CompareKeys(*it, *(it + 1)) == 0) continue;
    s_.members.push_back(Member{it->text_begin, it->text_end, it->first_object, it->end_object});
  }
  object.member_end = Offset(s_.members.size());
  object.text_end = Offset(s_.text.size());
  object.next = Offset(s_.objects.size());
  open.erase(first, last);
}

CompactRequest Road::Run(std::string* out) {
  const char* p = SkipSpace(begin_);
  if (p == end_) return WriteCommonOnly(out);  // jsoncpp reads null
  if (*p != '{' && *p != '[') {
    const bool null = static_cast<size_t>(end_ - p) >= 4 && std::memcmp(p, "null", 4) == 0;
    return null && SkipSpace(p + 4) == end_ ? WriteCommonOnly(out) : CompactRequest::kNotCertain;
  }
  const bool top_is_object = *p == '{';

  TextBuffer& text = s_.text;
  const size_t size = static_cast<size_t>(end_ - begin_);
  // Enough for a request of plain text; escapes grow it.
  text.Reserve(size + common_.size() + 64);
  s_.objects.reserve(size / 32 + 4);
  s_.members.reserve(size / 8 + 4);

  bool value_next = true;  // else: a value has just ended
  for (;;) {
    if (value_next) {
      p = SkipSpace(p);
      if (At(p, '{')) {
        OpenObject();
        p = SkipSpace(p + 1);
        if (At(p, '}')) {
          ++p;
          CloseObject();
          value_next = false;
          continue;
        }
        const Head head = ReadMemberHead(&p);
        if (head == Head::kTooDeep) return CompactRequest::kTooDeep;
        if (head == Head::kNotCertain) return CompactRequest::kNotCertain;
        continue;
      }
      if (At(p, '[')) {
        text.Put('[');
        s_.containers.push_back(Container{false, 0, 0});
        p = SkipSpace(p + 1);
        if (At(p, ']')) {
          ++p;
          text.Put(']');
          s_.containers.pop_back();
          value_next = false;
          continue;
        }
        if (s_.containers.size() >= kMaxDepth) return CompactRequest::kTooDeep;
        continue;
      }
      p = ReadScalar(p);
      if (p == nullptr) return CompactRequest::kNotCertain;
      value_next = false;
      continue;
    }

    p = SkipSpace(p);
    if (s_.containers.empty()) break;
    const Container& open = s_.containers.back();
    if (open.is_object) {
      OpenMember& member = s_.open_members.back();
      member.text_end = Offset(text.size());
      member.end_object = Offset(s_.objects.size());
      if (At(p, ',')) {
        p = SkipSpace(p + 1);
        const Head head = ReadMemberHead(&p);
        if (head == Head::kTooDeep) return CompactRequest::kTooDeep;
        if (head == Head::kNotCertain) return CompactRequest::kNotCertain;
        value_next = true;
      } else if (At(p, '}')) {
        ++p;
        CloseObject();
      } else {
        return CompactRequest::kNotCertain;
      }
    } else {
      if (At(p, ',')) {
        text.Put(',');
        p = SkipSpace(p + 1);
        if (At(p, ']')) return CompactRequest::kNotCertain;  // a trailing comma
        value_next = true;
      } else if (At(p, ']')) {
        ++p;
        text.Put(']');
        s_.containers.pop_back();
      } else {
        return CompactRequest::kNotCertain;
      }
    }
  }
  if (p != end_ || !top_is_object) return CompactRequest::kNotCertain;
  Write(out);
  return CompactRequest::kWritten;
}

// The text in its final order: each object's members as sorted, the pieces
// between its objects copied as they are. Every byte of the text is copied
// at most once (a member dropped for a later equal key not at all), so the
// result needs no more than the text plus two braces per object and a comma
// per member.
void Road::Write(std::string* out) {
  const TextBuffer& text = s_.text;
  out->clear();
  out->resize(text.size() + 2 * s_.objects.size() + s_.members.size());
  char* o = &(*out)[0];
  const auto copy = [&](uint32_t from, uint32_t to) {
    CopyBytes(o, text.data() + from, to - from);
    o += to - from;
  };

  std::vector<Step>& steps = s_.steps;
  const Object& top = s_.objects[0];
  *o++ = '{';
  steps.push_back(Step{true, top.member_begin, top.member_begin, top.member_end, 0});
  while (!steps.empty()) {
    Step& step = steps.back();
    if (step.members) {
      if (step.b == step.c) {
        *o++ = '}';
        steps.pop_back();
        continue;
      }
      if (step.b != step.a) *o++ = ',';
      const Member& member = s_.members[step.b++];
      if (member.first_object == member.end_object) {
        copy(member.text_begin, member.text_end);
      } else {
        steps.push_back(
            Step{false, member.text_begin, member.text_end, member.first_object, member.end_object});
      }
      continue;
    }
    if (step.c == step.d) {
      copy(step.a, step.b);
      steps.pop_back();
      continue;
    }
    const Object& object = s_.objects[step.c];
    copy(step.a, object.text_begin);
    step.a = object.text_end;
    step.c = object.next;
    *o++ = '{';
    steps.push_back(Step{true, object.member_begin, object.member_begin, object.member_end, 0});
  }
  out->resize(static_cast<size_t>(o - out->data()));
}

}  // namespace

CompactRequest WriteCompactRequest(std::string_view request, std::string_view common,
                                   std::string* out) {
  if (request.size() > kMaxRequest || common.size() > kMaxCommon) return CompactRequest::kNotCertain;
  thread_local Scratch scratch;
  scratch.Clear();
  struct Trim {
    Scratch& scratch;
    ~Trim() { scratch.Trim(); }
  } trim{scratch};
  return Road(&scratch, request, common).Run(out);
}

}  // namespace vandrel
