#include "pretty_json.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "jsontext/json_scan.h"
#include "jsontext/strict_json_walk.h"
#include "utf8.h"

namespace payload {
namespace {

using vandrel::json_scan::IsDigit;

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Expects a code point up to 0x10ffff that is no surrogate; Escape makes sure of that. U+00E9
// takes the second branch: 0xc0 | 3 and 0x80 | 0x29 give the bytes c3 a9.
void AppendUtf8(uint32_t code, std::string* out) {
  if (code < 0x80) {
    *out += static_cast<char>(code);
  } else if (code < 0x800) {
    *out += static_cast<char>(0xc0 | code >> 6);
    *out += static_cast<char>(0x80 | (code & 0x3f));
  } else if (code < 0x10000) {
    *out += static_cast<char>(0xe0 | code >> 12);
    *out += static_cast<char>(0x80 | (code >> 6 & 0x3f));
    *out += static_cast<char>(0x80 | (code & 0x3f));
  } else {
    *out += static_cast<char>(0xf0 | code >> 18);
    *out += static_cast<char>(0x80 | (code >> 12 & 0x3f));
    *out += static_cast<char>(0x80 | (code >> 6 & 0x3f));
    *out += static_cast<char>(0x80 | (code & 0x3f));
  }
}

bool IsHighSurrogate(uint32_t code) { return code >= 0xd800 && code <= 0xdbff; }
bool IsLowSurrogate(uint32_t code) { return code >= 0xdc00 && code <= 0xdfff; }

// The handler of the strict walk (strict_json_walk.h) that indents: the walk
// owns the structure, this class the tokens and the line breaks.
class Indenter {
 public:
  Indenter(const char* text, size_t size, std::string* out)
      : begin_(text), end_(text + size), out_(*out) {}

  PrettyResult Run() {
    out_.clear();
    out_.reserve(static_cast<size_t>(end_ - begin_) * 2);
    const char* const value = vandrel::json_scan::SkipSpace(begin_, end_);
    switch (vandrel::WalkStrictJson<vandrel::DepthRule::kContainers>(value, end_, *this)) {
      case vandrel::StrictWalk::kDone:
        return PrettyResult::kDone;
      case vandrel::StrictWalk::kTooDeep:
        return PrettyResult::kTooDeep;
      case vandrel::StrictWalk::kLeftToJsoncpp:
        break;
    }
    return PrettyResult::kNotJson;
  }

  // The strict walk's handler.
  bool InObject() const { return stack_.back() == '{'; }
  const char* Scalar(const char* p) {
    const char c = *p;
    if (c == '"') return String(p);
    if (c == '-' || IsDigit(c)) return Number(p);
    const char* after = Literal(p, "true");
    if (after == nullptr) after = Literal(p, "false");
    if (after == nullptr) after = Literal(p, "null");
    return after;
  }
  const char* Key(const char* p) {
    if (first_member_) {
      first_member_ = false;
    } else {
      out_ += ',';
      NewLine();
    }
    return String(p);
  }
  void Member() { out_ += ": "; }
  void EndMember() {}
  void NextElement() {
    out_ += ',';
    NewLine();
  }
  void BeginObject(const char*) {
    Open('{');
    first_member_ = true;
  }
  void BeginArray(const char*) { Open('['); }
  void EmptyObject(const char*, const char*) { out_ += "{}"; }
  void EmptyArray(const char*, const char*) { out_ += "[]"; }
  void EndObject(const char*) { Close('}'); }
  void EndArray(const char*) { Close(']'); }

 private:
  void Open(char bracket) {
    stack_.push_back(bracket);
    out_ += bracket;
    NewLine();
  }

  void Close(char bracket) {
    stack_.pop_back();
    NewLine();
    out_ += bracket;
  }

  void NewLine() {
    out_ += '\n';
    out_.append(2 * stack_.size(), ' ');
  }

  const char* Literal(const char* p, const char* word) {
    const size_t length = std::strlen(word);
    if (static_cast<size_t>(end_ - p) < length || std::memcmp(p, word, length) != 0) return nullptr;
    out_.append(p, length);
    return p + length;
  }

  const char* Number(const char* p) {
    vandrel::json_scan::NumberToken token;
    if (!vandrel::json_scan::ScanNumber(p, end_, &token)) return nullptr;
    out_.append(p, token.end);
    return token.end;
  }

  // The four hex digits at `at`, or -1.
  long Hex4(const char* at) const {
    if (end_ - at < 4) return -1;
    long code = 0;
    for (int i = 0; i < 4; ++i) {
      const int digit = HexValue(at[i]);
      if (digit < 0) return -1;
      code = code << 4 | digit;
    }
    return code;
  }

  // The escape at p (a backslash); past it, or null.
  const char* Escape(const char* p) {
    if (end_ - p < 2) return nullptr;
    const char kind = p[1];
    if (kind != '\0' && std::strchr("\"\\/bfnrt", kind) != nullptr) {
      out_.append(p, 2);
      return p + 2;
    }
    if (kind != 'u') return nullptr;
    const long code = Hex4(p + 2);
    if (code < 0) return nullptr;
    const auto unit = static_cast<uint32_t>(code);
    if (IsHighSurrogate(unit) && end_ - p >= 12 && p[6] == '\\' && p[7] == 'u') {
      const long low = Hex4(p + 8);
      if (low >= 0 && IsLowSurrogate(static_cast<uint32_t>(low))) {
        AppendUtf8(0x10000 + ((unit - 0xd800) << 10) + (static_cast<uint32_t>(low) - 0xdc00),
                   &out_);
        return p + 12;
      }
    }
    if (unit < 0xa0 || IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
      out_.append(p, 6);  // ASCII, a C1 control or half a pair: as written
    } else {
      AppendUtf8(unit, &out_);
    }
    return p + 6;
  }

  // The string at p (its quote); past it, or null.
  const char* String(const char* p) {
    out_ += '"';
    ++p;
    while (p != end_) {
      const auto c = static_cast<unsigned char>(*p);
      if (c == '"') {
        out_ += '"';
        return p + 1;
      }
      if (c == '\\') {
        p = Escape(p);
        if (p == nullptr) return nullptr;
      } else if (c < 0x20) {
        return nullptr;
      } else if (c < 0x80) {
        out_ += static_cast<char>(c);
        ++p;
      } else {
        const size_t length = Utf8SequenceLength(reinterpret_cast<const unsigned char*>(p),
                                                 static_cast<size_t>(end_ - p));
        if (length == 0) return nullptr;
        out_.append(p, length);
        p += length;
      }
    }
    return nullptr;
  }

  const char* const begin_;
  const char* const end_;
  std::string& out_;
  std::vector<char> stack_;    // '{' or '[' for each open container
  bool first_member_ = false;  // an object has opened and no key is read yet
};

}  // namespace

PrettyResult PrettyJson(const char* text, size_t size, std::string* out) {
  return Indenter(text, size, out).Run();
}

}  // namespace payload
