#include "jsontext/compact_request.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "jsontext/json_number.h"
#include "jsontext/json_quote.h"
#include "jsontext/json_scan.h"
#include "jsontext/json_unescape.h"
#include "jsontext/request_layout.h"
#include "jsontext/text_buffer.h"

namespace vandrel {
namespace {

constexpr size_t kMaxDepth = 1000;  // jsoncpp's stackLimit
// Offsets into the text are 32-bit: at most eight bytes are written per
// byte read, plus "common".
constexpr size_t kMaxRequest = size_t{256} << 20;
constexpr size_t kMaxCommon = size_t{64} << 20;

constexpr char kCommonKey[] = "common";
constexpr char kCommonHead[] = "\"common\":";

using request_layout::Container;
using request_layout::Layout;
using request_layout::Object;
using request_layout::OpenMember;

uint32_t Offset(size_t value) { return static_cast<uint32_t>(value); }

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
  Road(Layout* layout, std::string_view request, std::string_view common, ResultCapacity capacity)
      : s_(*layout),
        containers_(layout->containers),
        begin_(request.data()),
        end_(request.data() + request.size()),
        common_(common),
        capacity_(capacity) {}

  CompactRequest Run(std::string* out);

 private:
  enum class Head { kValue, kTooDeep, kNotCertain };

  const char* SkipSpace(const char* p) const { return json_scan::SkipSpace(p, end_); }
  bool At(const char* p, char c) const { return p < end_ && *p == c; }

  CompactRequest WriteCommonOnly(std::string* out) const;
  __attribute__((always_inline)) inline const char* ReadString(const char* p, bool* escaped);
  const char* ReadStringSlowly(const char* p, const char* stop, bool* escaped);
  bool ReadFractionAndExponent(const char** at) const;
  const char* ReadNumber(const char* p);
  const char* ReadLiteral(const char* p);
  const char* ReadScalar(const char* p);
  __attribute__((always_inline)) inline Head ReadMemberHead(const char** at);
  void OpenObject();
  void CloseObject();

  Layout& s_;
  std::vector<Container>& containers_;
  const char* const begin_;
  const char* const end_;
  const std::string_view common_;
  const ResultCapacity capacity_;
};

CompactRequest Road::WriteCommonOnly(std::string* out) const {
  const size_t size = sizeof kCommonHead + common_.size() + 1;
  out->clear();
  out->reserve(capacity_ != nullptr ? capacity_(size) : size);
  out->push_back('{');
  out->append(kCommonHead, sizeof kCommonHead - 1);
  out->append(common_.data(), common_.size());
  out->push_back('}');
  return CompactRequest::kWritten;
}

// p is at the opening quote. Most strings are plain from quote to quote:
// written here, in line; the others out of line. Most keys and values close
// within sixteen bytes, which one load finds and one move copies.
inline const char* Road::ReadString(const char* p, bool* escaped) {
  ++p;
  const char* stop;
  if (__builtin_expect(end_ - p >= 16, 1)) {
    const size_t run = json_scan::PlainRun16(p);
    if (__builtin_expect(run < 16 && p[run] == '"', 1)) {
      AppendQuotedPlainFrom16(p, run, &s_.text);
      return p + run + 1;
    }
    stop = run < 16 ? p + run : json_scan::ScanPlain(p + 16, end_);
  } else {
    stop = json_scan::ScanPlain(p, end_);
  }
  if (__builtin_expect(stop < end_ && *stop == '"', 1)) {
    AppendQuotedPlain(p, static_cast<size_t>(stop - p), &s_.text);
    return stop + 1;
  }
  return ReadStringSlowly(p, stop, escaped);
}

// p is after the opening quote, stop where its plain run ends. The bytes are
// written as the writer writes the decoded string, in one pass: a plain run
// is copied, an escape or a control byte is written as the writer writes its
// character, and a UTF-8 step as the writer reads it, when the step's bytes
// stand in the request as they are. A step that runs into an escape or the
// closing quote depends on what the string decodes to there, so the rest of
// that string is decoded first and then written.
__attribute__((noinline)) const char* Road::ReadStringSlowly(const char* p, const char* stop,
                                                             bool* escaped) {
  TextBuffer& text = s_.text;
  text.Put('"');
  for (;; stop = json_scan::ScanPlain(p, end_)) {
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

// The fraction and exponent of a number, either optional, *p at the first
// byte after the integer part. False for a form that is not strict.
bool Road::ReadFractionAndExponent(const char** at) const {
  const char* p = *at;
  if (At(p, '.')) {
    ++p;
    if (p == end_ || !IsDigit(*p)) return false;
    while (p < end_ && IsDigit(*p)) ++p;
  }
  if (At(p, 'e') || At(p, 'E')) {
    ++p;
    if (At(p, '+') || At(p, '-')) ++p;
    if (p == end_ || !IsDigit(*p)) return false;
    while (p < end_ && IsDigit(*p)) ++p;
  }
  *at = p;
  return true;
}

// Strict form only; an integer that fits is written as read ("-0" as 0),
// every other number as the double jsoncpp reads.
const char* Road::ReadNumber(const char* p) {
  const char* const start = p;
  const bool negative = *p == '-';
  if (negative) ++p;
  const char* const digits = p;
  if (p == end_ || !IsDigit(*p)) return nullptr;
  if (*p++ != '0') {
    while (p < end_ && IsDigit(*p)) ++p;
  }
  const size_t digit_count = static_cast<size_t>(p - digits);
  bool integer = true;
  // One look past the digits tells an integer, as most numbers are.
  if (p < end_ && (*p == '.' || *p == 'e' || *p == 'E')) {
    if (!ReadFractionAndExponent(&p)) return nullptr;
    integer = false;
  }
  TextBuffer& text = s_.text;
  if (integer && FitsInteger(digits, digit_count, negative)) {
    if (negative && digit_count == 1 && *digits == '0') {
      text.Put('0');
    } else if (end_ - start >= 16 && p - start <= 16) {
      text.AppendFrom16(start, static_cast<size_t>(p - start));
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
  member.place.text_begin = Offset(s_.text.size());
  member.place.first_object = Offset(s_.objects.size());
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
  const bool in_request = !escaped;
  member.key_head = request_layout::KeyHead(
      member.key, member.key_size,
      in_request ? static_cast<size_t>(end_ - member.key) : member.key_size);
  p = after;
  if (!At(p, ':')) {
    p = SkipSpace(p);
    if (!At(p, ':')) return Head::kNotCertain;
  }
  s_.text.Put(':');
  if (containers_.size() >= kMaxDepth) return Head::kTooDeep;
  *at = p + 1;
  return Head::kValue;
}

void Road::OpenObject() {
  // Filled in place: a record built aside and then copied would be read
  // back before its parts are stored.
  Container& container = containers_.emplace_back();
  container.is_object = true;
  container.object = Offset(s_.objects.size());
  container.member_begin = Offset(s_.open_members.size());
  s_.objects.emplace_back().text_begin = Offset(s_.text.size());
}

// The top-level object takes "common" as its last member, so it wins over
// a "common" of the request.
void Road::CloseObject() {
  const Container closed = containers_.back();
  containers_.pop_back();
  if (containers_.empty()) {
    TextBuffer& text = s_.text;
    OpenMember common{};
    common.key = kCommonKey;
    common.key_size = sizeof kCommonKey - 1;
    common.key_head = request_layout::KeyHead(common.key, common.key_size, common.key_size);
    common.place.text_begin = Offset(text.size());
    text.Append(kCommonHead, sizeof kCommonHead - 1);
    text.Append(common_.data(), common_.size());
    common.place.text_end = Offset(text.size());
    common.place.first_object = common.place.end_object = Offset(s_.objects.size());
    s_.open_members.push_back(common);
  }
  request_layout::CloseObject(&s_, closed.object, closed.member_begin, containers_.size());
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
        containers_.emplace_back();  // an array: nothing but its place
        p = SkipSpace(p + 1);
        if (At(p, ']')) {
          ++p;
          text.Put(']');
          containers_.pop_back();
          value_next = false;
          continue;
        }
        if (containers_.size() >= kMaxDepth) return CompactRequest::kTooDeep;
        continue;
      }
      p = ReadScalar(p);
      if (p == nullptr) return CompactRequest::kNotCertain;
      value_next = false;
      continue;
    }

    p = SkipSpace(p);
    if (containers_.empty()) break;
    const char next = p < end_ ? *p : '\0';  // no comma, no bracket
    const Container& open = containers_.back();
    if (open.is_object) {
      OpenMember& member = s_.open_members.back();
      member.place.text_end = Offset(text.size());
      member.place.end_object = Offset(s_.objects.size());
      if (next == ',') {
        p = SkipSpace(p + 1);
        const Head head = ReadMemberHead(&p);
        if (head == Head::kTooDeep) return CompactRequest::kTooDeep;
        if (head == Head::kNotCertain) return CompactRequest::kNotCertain;
        value_next = true;
      } else if (next == '}') {
        ++p;
        CloseObject();
      } else {
        return CompactRequest::kNotCertain;
      }
    } else {
      if (next == ',') {
        text.Put(',');
        p = SkipSpace(p + 1);
        if (At(p, ']')) return CompactRequest::kNotCertain;  // a trailing comma
        value_next = true;
      } else if (next == ']') {
        ++p;
        text.Put(']');
        containers_.pop_back();
      } else {
        return CompactRequest::kNotCertain;
      }
    }
  }
  if (p != end_ || !top_is_object) return CompactRequest::kNotCertain;
  request_layout::WriteOut(&s_, out, capacity_);
  return CompactRequest::kWritten;
}

// The thread's scratch, reached through one call: in a shared library every
// use of a thread_local's address the compiler recomputes (as it does in a
// loop, rather than keep it in a register) is a call of __tls_get_addr, or
// of __emutls_get_address below Android API level 29. The address leaves as
// a value the compiler cannot see through, or clang would carry the
// thread_local itself into the caller and look it up at each use there.
__attribute__((noinline)) Layout& ThreadLayout() {
  thread_local Layout layout;
  Layout* address = &layout;
  asm("" : "+r"(address));
  return *address;
}

}  // namespace

CompactRequest WriteCompactRequest(std::string_view request, std::string_view common,
                                   std::string* out, ResultCapacity capacity) {
  if (request.size() > kMaxRequest || common.size() > kMaxCommon) return CompactRequest::kNotCertain;
  Layout& layout = ThreadLayout();
  layout.Clear();
  struct Trim {
    Layout& layout;
    ~Trim() { layout.Trim(); }
  } trim{layout};
  return Road(&layout, request, common, capacity).Run(out);
}

}  // namespace vandrel
