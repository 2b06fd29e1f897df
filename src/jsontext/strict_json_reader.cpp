#include "jsontext/strict_json_reader.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>
#include <utility>
#include <vector>

#include "jsontext/json_number.h"
#include "jsontext/json_scan.h"
#include "jsontext/json_tree.h"
#include "jsontext/json_unescape.h"
#include "jsontext/jsoncpp_limits.h"
#include "jsontext/strict_json_walk.h"
#include "jsontext/text_buffer.h"
#include "jsontext/thread_scratch.h"

namespace vandrel {
namespace {

using jsoncpp::kMaxString;  // texts holding a string this long are jsoncpp's own to read
// A thread keeps a decoding buffer up to this size between calls.
constexpr size_t kKeptDecoded = size_t{128} << 10;

// A container still open, as it is being filled in place: tree nodes never
// move, so the pointer stays good while members are added around it.
struct Open {
  Json::Value* container;
  bool is_object;
};

struct Scratch {
  std::vector<Open> open;
  TextBuffer decoded;  // a string that has escapes, decoded (each string clears it)
};

void ClearScratch(Scratch& scratch) { scratch.open.clear(); }
void TrimScratch(Scratch& scratch, size_t kept) { vandrel::TrimScratch(scratch.decoded, kept); }

// The magnitude of an integer token's digits (no sign; no leading zero, as
// strict form has none) when jsoncpp keeps it as an integer: it fits Int64
// when negative, UInt64 otherwise.
bool IntegerMagnitude(const char* digits, const char* end, bool negative, uint64_t* magnitude) {
  const size_t count = static_cast<size_t>(end - digits);
  if (count > 20) return false;
  uint64_t value = 0;
  if (count <= 18) {  // below 10^18, inside both ranges
    for (const char* d = digits; d < end; ++d) value = value * 10 + static_cast<unsigned>(*d - '0');
  } else {
    for (const char* d = digits; d < end; ++d) {
      if (__builtin_mul_overflow(value, 10u, &value) ||
          __builtin_add_overflow(value, static_cast<unsigned>(*d - '0'), &value)) {
        return false;
      }
    }
    if (negative && value > uint64_t{1} << 63) return false;
  }
  *magnitude = value;
  return true;
}

// The tree builder: the handler of the strict walk (strict_json_walk.h)
// that builds the value in place.
class Reader {
 public:
  Reader(std::string_view text, Scratch* scratch)
      : begin_(text.data()),
        end_(text.data() + text.size()),
        open_(scratch->open),
        decoded_(scratch->decoded) {}

  StrictJson Run(Json::Value* root);

  // --- The walk's handler ---
  bool InObject() const { return open_.back().is_object; }
  const char* Scalar(const char* p) { return ReadScalar(p); }
  const char* Key(const char* p) { return ReadString(p, &key_, &key_size_); }
  void Member();
  void EndMember() {}
  void NextElement() { into_array_ = true; }
  void BeginObject(const char* at) { Begin(at, true); }
  void BeginArray(const char* at) {
    Begin(at, false);
    into_array_ = true;
  }
  void EmptyObject(const char* at, const char* after) {
    Place(Put(Json::Value(Json::objectValue)), at, after);
  }
  void EmptyArray(const char* at, const char* after) {
    Place(Put(Json::Value(Json::arrayValue)), at, after);
  }
  void EndObject(const char* after) { End(after); }
  void EndArray(const char* after) { End(after); }

 private:
  void Begin(const char* at, bool is_object) {
    Json::Value* const container =
        Put(Json::Value(is_object ? Json::objectValue : Json::arrayValue));
    container->setOffsetStart(at - begin_);
    open_.push_back({container, is_object});
  }
  void End(const char* after) {
    open_.back().container->setOffsetLimit(after - begin_);
    open_.pop_back();
  }
  void Place(Json::Value* value, const char* start, const char* limit) const {
    value->setOffsetStart(start - begin_);
    value->setOffsetLimit(limit - begin_);
  }

  // Puts a value made where the next one goes, and gives its place there:
  // an array's new last element (moved in: no null element made and then
  // filled), or the root or an object's member, null until now.
  Json::Value* Put(Json::Value&& made) {
    if (into_array_) return &open_.back().container->append(std::move(made));
    slot_->swapPayload(made);
    return slot_;
  }

  const char* ReadString(const char* p, const char** bytes, size_t* size);
  const char* ReadNumber(const char* p);
  const char* ReadWord(const char* p, std::string_view word, Json::Value value);
  const char* ReadScalar(const char* p);

  const char* const begin_;
  const char* const end_;
  std::vector<Open>& open_;
  TextBuffer& decoded_;
  bool into_array_ = false;      // the next value is an element of the array on top
  Json::Value* slot_ = nullptr;  // else its place: the root, or a member
  const char* key_ = nullptr;    // the key of the member being read: in the text or in decoded_
  size_t key_size_ = 0;
};

// p is at the opening quote. The string's bytes are left in the text when
// it has no escape (most strings), else decoded into decoded_. Returns the
// position after the closing quote.
const char* Reader::ReadString(const char* p, const char** bytes, size_t* size) {
  const char* const first = p + 1;
  const char* stop = json_scan::ScanRaw(first, end_);
  if (stop == end_) return nullptr;  // never closed
  if (*stop == '"') {
    *bytes = first;
    *size = static_cast<size_t>(stop - first);
  } else {
    decoded_.clear();
    const char* run = first;
    for (;;) {
      decoded_.Append(run, static_cast<size_t>(stop - run));
      if (stop == end_) return nullptr;
      if (*stop == '"') break;
      char unit[4];
      size_t count = 0;
      run = DecodeJsonEscape(stop, end_, unit, &count);
      if (run == nullptr) return nullptr;  // a bad escape: jsoncpp fails there
      for (size_t i = 0; i < count; ++i) decoded_.Put(unit[i]);
      stop = json_scan::ScanRaw(run, end_);
    }
    *bytes = decoded_.data();  // never empty: every escape gives a byte
    *size = decoded_.size();
  }
  return *size < kMaxString ? stop + 1 : nullptr;
}

// Strict form only: jsoncpp's token would be longer wherever a digit, '.',
// 'e' or a sign follows, and the caller takes only a comma, a closing
// bracket, whitespace or the end there.
const char* Reader::ReadNumber(const char* p) {
  const char* const start = p;
  const bool negative = *p == '-';
  json_scan::NumberToken token;
  if (!json_scan::ScanNumber(p, end_, &token)) return nullptr;
  p = token.end;
  uint64_t magnitude = 0;
  Json::Value* value = nullptr;
  if (token.integer && IntegerMagnitude(token.digits, token.digits_end, negative, &magnitude)) {
    constexpr uint64_t kMostInt = static_cast<uint64_t>(std::numeric_limits<Json::Int64>::max());
    if (negative) {
      // -2^63 too, without overflow; "-0" is the integer 0, as jsoncpp makes it.
      value = Put(Json::Value(magnitude == 0 ? Json::Int64{0}
                                             : -static_cast<Json::Int64>(magnitude - 1) - 1));
    } else if (magnitude <= kMostInt) {
      value = Put(Json::Value(static_cast<Json::Int64>(magnitude)));
    } else {
      value = Put(Json::Value(static_cast<Json::UInt64>(magnitude)));
    }
  } else {
    double real = 0;
    if (!ReadJsonReal(start, static_cast<size_t>(p - start), &real)) return nullptr;
    value = Put(Json::Value(real));
  }
  Place(value, start, p);
  return p;
}

const char* Reader::ReadWord(const char* p, std::string_view word, Json::Value value) {
  if (static_cast<size_t>(end_ - p) < word.size() || std::string_view(p, word.size()) != word)
    return nullptr;
  Place(Put(std::move(value)), p, p + word.size());
  return p + word.size();
}

const char* Reader::ReadScalar(const char* p) {
  switch (*p) {
    case '"': {
      const char* bytes = nullptr;
      size_t size = 0;
      const char* const after = ReadString(p, &bytes, &size);
      if (after == nullptr) return nullptr;
      Place(Put(Json::Value(bytes, bytes + size)), p, after);
      return after;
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
      return ReadWord(p, "true", Json::Value(true));
    case 'f':
      return ReadWord(p, "false", Json::Value(false));
    case 'n':
      return ReadWord(p, "null", Json::Value());
    default:
      return nullptr;
  }
}

// The member whose key was just read is where the next value goes. A key
// seen before: its value gives way to this one, as in jsoncpp, but taken
// apart without recursion.
void Reader::Member() {
  Json::Value* member = open_.back().container->demand(key_, key_ + key_size_);
  if (!member->isNull()) DismantleJson(*member);
  into_array_ = false;
  slot_ = member;
}

StrictJson Reader::Run(Json::Value* root) {
  slot_ = root;
  switch (WalkStrictJson(json_scan::SkipSpace(begin_, end_), end_, *this)) {
    case StrictWalk::kDone:
      return StrictJson::kRead;
    case StrictWalk::kTooDeep:
      return StrictJson::kTooDeep;
    case StrictWalk::kLeftToJsoncpp:
      break;
  }
  return StrictJson::kLeftToJsoncpp;
}

}  // namespace

StrictJson ReadStrictJson(std::string_view text, Json::Value* value) {
  Scratch& scratch = ThreadScratch<Scratch>();
  const ScratchUse<Scratch> use(scratch, kKeptDecoded);
  StrictJson result = StrictJson::kLeftToJsoncpp;
  try {
    result = Reader(text, &scratch).Run(value);
  } catch (...) {
    DismantleJson(*value);  // std::bad_alloc, with what was built so far
    throw;
  }
  if (result != StrictJson::kRead) DismantleJson(*value);
  return result;
}

}  // namespace vandrel
