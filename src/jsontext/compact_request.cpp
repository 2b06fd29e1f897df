#include "jsontext/compact_request.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "jsontext/json_number.h"
#include "jsontext/json_quote.h"
#include "jsontext/json_scan.h"
#include "jsontext/json_unescape.h"
#include "jsontext/jsoncpp_limits.h"
#include "jsontext/plain_object.h"
#include "jsontext/request_layout.h"
#include "jsontext/strict_json_walk.h"
#include "jsontext/text_buffer.h"
#include "jsontext/thread_scratch.h"

namespace vandrel {
namespace {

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
namespace plain_value = plain_object::plain_value;

uint32_t Offset(size_t value) { return static_cast<uint32_t>(value); }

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

// The handler of the strict walk (strict_json_walk.h) that writes the
// request's text and records its layout as it goes.
class CompactRequestWriter {
 public:
  CompactRequestWriter(Layout* layout, std::string_view request, std::string_view common,
                       ResultCapacity capacity)
      : layout_(*layout),
        containers_(layout->containers),
        begin_(request.data()),
        end_(request.data() + request.size()),
        common_(common),
        capacity_(capacity) {}

  CompactRequest Run(ResultText* out);

  // --- The walk's handler ---
  bool InObject() const { return containers_.back().is_object; }
  const char* Scalar(const char* p) { return ReadScalar(p); }
  __attribute__((always_inline)) inline const char* Key(const char* p);
  void Member() { layout_.text.Put(':'); }
  void EndMember() {
    OpenMember& member = layout_.open_members.back();
    member.place.text_end = Offset(layout_.text.size());
    member.place.end_object = Offset(layout_.objects.size());
  }
  void NextElement() { layout_.text.Put(','); }
  void BeginObject(const char*) { OpenObject(); }
  void BeginArray(const char*) {
    layout_.text.Put('[');
    containers_.emplace_back();  // an array: nothing but its place
  }
  void EmptyObject(const char*, const char*) {
    OpenObject();
    CloseObject();
  }
  void EmptyArray(const char*, const char*) { layout_.text.Append("[]", 2); }
  void EndObject(const char*) { CloseObject(); }
  void EndArray(const char*) {
    layout_.text.Put(']');
    containers_.pop_back();
  }
  // A plain object inside the top level (plain_object.h), written in one
  // step; the top level takes "common". Its arrays sit two levels further
  // in than it does. Objects at one depth are mostly alike, so after one
  // that is not plain the next few are not tried.
  const char* WholeObject(const char* p) {
    const size_t depth = containers_.size();
    if (depth == 0 || depth >= kTriedDepths) return nullptr;
    if (skips_[depth] > 0) {
      --skips_[depth];
      return nullptr;
    }
    const char* after = plain_object::WritePlainObject(p, end_, !containers_.back().is_object,
                                                       layout_.run, &layout_.plain, &layout_.text);
    if (after == nullptr) skips_[depth] = kSkipsAfterAMiss;
    return after;
  }

 private:
  const char* SkipSpace(const char* p) const { return json_scan::SkipSpace(p, end_); }

  CompactRequest WriteCommonOnly(ResultText* out) const;
  __attribute__((always_inline)) inline const char* ReadString(const char* p, bool* escaped);
  const char* ReadStringSlowly(const char* p, const char* stop, bool* escaped);
  const char* ReadNumber(const char* p);
  const char* ReadLiteral(const char* p);
  const char* ReadScalar(const char* p);
  const char* PlainMembers(const char* p);
  void OpenObject();
  void CloseObject();

  // Deeper objects are not tried whole; the limit keeps their arrays
  // inside jsoncpp's depth limit too.
  static constexpr size_t kTriedDepths = 64;
  static constexpr uint8_t kSkipsAfterAMiss = 8;
  static_assert(kTriedDepths + plain_object::Scratch::kLevels + plain_object::kArrayLevels <
                    jsoncpp::kMaxDepth,
                "");

  Layout& layout_;
  std::vector<Container>& containers_;
  uint8_t skips_[kTriedDepths] = {};
  const char* const begin_;
  const char* const end_;
  const std::string_view common_;
  const ResultCapacity capacity_;
};

CompactRequest CompactRequestWriter::WriteCommonOnly(ResultText* out) const {
  const size_t size = sizeof kCommonHead + common_.size() + 1;
  char* o = out->Resize(size, capacity_ != nullptr ? capacity_(size) : size);
  *o++ = '{';
  std::memcpy(o, kCommonHead, sizeof kCommonHead - 1);
  o += sizeof kCommonHead - 1;
  if (!common_.empty()) std::memcpy(o, common_.data(), common_.size());
  o += common_.size();
  *o = '}';
  return CompactRequest::kWritten;
}

// p is at the opening quote. Most strings are plain from quote to quote:
// written here, in line; the others out of line. Most keys and values close
// within sixteen bytes, which one load finds and one move copies.
inline const char* CompactRequestWriter::ReadString(const char* p, bool* escaped) {
  ++p;
  const char* stop;
  if (__builtin_expect(end_ - p >= 16, 1)) {
    const size_t run = json_scan::PlainRun16(p);
    if (__builtin_expect(run < 16 && p[run] == '"', 1)) {
      AppendQuotedPlainFrom16(p, run, &layout_.text);
      return p + run + 1;
    }
    stop = run < 16 ? p + run : json_scan::ScanPlain(p + 16, end_);
  } else {
    stop = json_scan::ScanPlain(p, end_);
  }
  if (__builtin_expect(stop < end_ && *stop == '"', 1)) {
    AppendQuotedPlain(p, static_cast<size_t>(stop - p), &layout_.text);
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
__attribute__((noinline)) const char* CompactRequestWriter::ReadStringSlowly(const char* p,
                                                                             const char* stop,
                                                                             bool* escaped) {
  TextBuffer& text = layout_.text;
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
    // Three-byte steps one after another, as in CJK text: written here.
    if (plain_value::IsThreeByteStep(p, end_)) {
      do {
        text.Commit(EscapeThreeByteStep(p, text.Room(6)));
        p += 3;
      } while (plain_value::IsThreeByteStep(p, end_));
      continue;
    }
    const size_t length = QuoteStepLength(c);
    bool whole = static_cast<size_t>(end_ - p) >= length;
    for (size_t k = 1; whole && k < length; ++k) whole = p[k] != '"' && p[k] != '\\';
    if (!whole) {
      layout_.decoded.clear();
      const char* after = DecodeJsonString(p, end_, &layout_.decoded, escaped);
      if (after == nullptr) return nullptr;
      AppendEscapedJson(layout_.decoded.data(), layout_.decoded.size(), &text);
      text.Put('"');
      return after;
    }
    text.Commit(EscapeOne(&p, p + length, text.Room(kMaxEscapeStep)));
  }
}

// Strict form only; an integer that fits is written as read ("-0" as 0),
// every other number as the double jsoncpp reads.
const char* CompactRequestWriter::ReadNumber(const char* p) {
  const char* const start = p;
  const bool negative = *p == '-';
  json_scan::NumberToken token;
  if (!json_scan::ScanNumber(p, end_, &token)) return nullptr;
  p = token.end;
  const char* const digits = token.digits;
  const size_t digit_count = static_cast<size_t>(token.digits_end - digits);
  TextBuffer& text = layout_.text;
  if (token.integer && FitsInteger(digits, digit_count, negative)) {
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

const char* CompactRequestWriter::ReadLiteral(const char* p) {
  for (const std::string_view word : {"true", "false", "null"}) {
    if (static_cast<size_t>(end_ - p) >= word.size() &&
        std::memcmp(p, word.data(), word.size()) == 0) {
      layout_.text.Append(word.data(), word.size());
      return p + word.size();
    }
  }
  return nullptr;
}

const char* CompactRequestWriter::ReadScalar(const char* p) {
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

// p is at a member's key (its quote) in an object whose values' arrays are
// inside jsoncpp's limit of containers. Members of compact text whose key
// and value are both plain (plain_object.h) and that a further member
// follows, "key":value,"next", are most of a request: their text stands in
// the request as the writer writes it, but for the three-byte steps that
// are escaped on the way, so each is recorded and copied here in one step,
// its key's place in the request kept. Returns the key of the first member
// that is not such one, for the walk to read as any other. Out of line:
// the walk, in line here, reads keys at two places.
__attribute__((noinline)) const char* CompactRequestWriter::PlainMembers(const char* p) {
  constexpr size_t kCopied = 32;
  TextBuffer& text = layout_.text;
  const uint32_t objects = Offset(layout_.objects.size());
  while (end_ - p >= 64) {
    bool steps = false;
    size_t key_size = json_scan::PlainRun16(p + 1);
    const char* key_end = p + key_size + 2;  // past its closing quote
    if (key_size == 16 || p[1 + key_size] != '"') {
      key_end = plain_value::StringEnd(p, end_, &steps);
      if (key_end == nullptr || key_end == end_) break;
      key_size = static_cast<size_t>(key_end - p - 2);
    }
    if (*key_end != ':') break;
    const char* const value_end = plain_object::PlainValueEnd(key_end + 1, end_, &steps);
    if (value_end == nullptr || end_ - value_end < 2 || value_end[0] != ',' || value_end[1] != '"')
      break;
    const size_t size = static_cast<size_t>(value_end - p);
    OpenMember& member = layout_.open_members.emplace_back();
    member.place.text_begin = Offset(text.size());
    member.place.first_object = member.place.end_object = objects;
    member.key = p + 1;
    member.key_size = Offset(key_size);
    member.key_head = request_layout::KeyHead(member.key, key_size, 16);
    if (steps) {
      // Each three-byte step is written in six bytes.
      text.Commit(EscapeThreeByteSteps(p, size, end_, text.Room(2 * size + kStepsSlack)));
    } else if (size <= kCopied) {
      char* room = text.Room(kCopied);
      std::memcpy(room, p, 16);
      std::memcpy(room + 16, p + 16, 16);
      text.Commit(room + size);
    } else {
      text.Append(p, size);
    }
    member.place.text_end = Offset(text.size());
    p = value_end + 1;
  }
  return p;
}

// A member's key at p (its quote): written, and recorded with its place.
const char* CompactRequestWriter::Key(const char* p) {
  // jsoncpp refuses a value past its depth limit, which the walk tells; a
  // plain array's elements are up to kArrayLevels further in.
  if (containers_.size() + plain_object::kArrayLevels < jsoncpp::kMaxDepth) p = PlainMembers(p);
  OpenMember& member = layout_.open_members.emplace_back();
  member.place.text_begin = Offset(layout_.text.size());
  member.place.first_object = Offset(layout_.objects.size());
  bool escaped = false;
  const char* after = ReadString(p, &escaped);
  if (after == nullptr) return nullptr;
  if (!escaped) {
    member.key = p + 1;
    member.key_size = Offset(static_cast<size_t>(after - 1 - member.key));
  } else {
    // Decoded keys take no more bytes than the request holds, so reserving
    // that once keeps the keys already decoded where they are.
    TextBuffer& keys = layout_.keys;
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
  return after;
}

void CompactRequestWriter::OpenObject() {
  // Filled in place: a record built aside and then copied would be read
  // back before its parts are stored.
  Container& container = containers_.emplace_back();
  container.is_object = true;
  container.object = Offset(layout_.objects.size());
  container.member_begin = Offset(layout_.open_members.size());
  layout_.objects.emplace_back().text_begin = Offset(layout_.text.size());
}

// The top-level object takes "common" as its last member, so it wins over
// a "common" of the request.
void CompactRequestWriter::CloseObject() {
  const Container closed = containers_.back();
  containers_.pop_back();
  if (containers_.empty()) {
    TextBuffer& text = layout_.text;
    OpenMember common;
    common.index = 0;
    common.key = kCommonKey;
    common.key_size = sizeof kCommonKey - 1;
    common.key_head = request_layout::KeyHead(common.key, common.key_size, common.key_size);
    common.place.text_begin = Offset(text.size());
    text.Append(kCommonHead, sizeof kCommonHead - 1);
    text.Append(common_.data(), common_.size());
    common.place.text_end = Offset(text.size());
    common.place.first_object = common.place.end_object = Offset(layout_.objects.size());
    layout_.open_members.push_back(common);
  }
  request_layout::CloseObject(&layout_, closed.object, closed.member_begin, containers_.size());
}

CompactRequest CompactRequestWriter::Run(ResultText* out) {
  const char* p = SkipSpace(begin_);
  if (p == end_) return WriteCommonOnly(out);  // jsoncpp reads null
  if (*p != '{' && *p != '[') {
    const bool null = static_cast<size_t>(end_ - p) >= 4 && std::memcmp(p, "null", 4) == 0;
    return null && SkipSpace(p + 4) == end_ ? WriteCommonOnly(out) : CompactRequest::kLeftToJsoncpp;
  }
  const bool top_is_object = *p == '{';

  TextBuffer& text = layout_.text;
  const size_t size = static_cast<size_t>(end_ - begin_);
  // Enough for a request of plain text; escapes grow it.
  text.Reserve(size + common_.size() + 64);
  layout_.objects.reserve(size / 32 + 4);
  layout_.members.reserve(size / 8 + 4);

  switch (WalkStrictJson(p, end_, *this)) {
    case StrictWalk::kDone:
      break;
    case StrictWalk::kTooDeep:
      return CompactRequest::kTooDeep;
    case StrictWalk::kLeftToJsoncpp:
      return CompactRequest::kLeftToJsoncpp;
  }
  if (!top_is_object) return CompactRequest::kLeftToJsoncpp;
  request_layout::WriteOut(&layout_, out, capacity_);
  return CompactRequest::kWritten;
}

}  // namespace

CompactRequest WriteCompactRequest(std::string_view request, std::string_view common,
                                   std::string* out, ResultCapacity capacity) {
  StringResult result(out);
  return WriteCompactRequest(request, common, &result, capacity);
}

CompactRequest WriteCompactRequest(std::string_view request, std::string_view common,
                                   ResultText* out, ResultCapacity capacity) {
  if (request.size() > kMaxRequest || common.size() > kMaxCommon)
    return CompactRequest::kLeftToJsoncpp;
  Layout& layout = ThreadScratch<Layout>();
  const ScratchUse<Layout> use(layout, Layout::kKeptBytes);
  return CompactRequestWriter(&layout, request, common, capacity).Run(out);
}

}  // namespace vandrel
