#include "pretty_json.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "jsontext/json_scan.h"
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

class Indenter {
 public:
  Indenter(const char* text, size_t size, std::string* out) : p_(text), end_(text + size), out_(*out) {}

  PrettyResult Run() {
    out_.clear();
    out_.reserve(static_cast<size_t>(end_ - p_) * 2);
    if (!Values()) return too_deep_ ? PrettyResult::kTooDeep : PrettyResult::kNotJson;
    return PrettyResult::kDone;
  }

 private:
  // The whole text: one value and blanks around it.
  bool Values() {
    for (;;) {
      SkipBlanks();
      if (p_ == end_) return false;
      const char c = *p_;
      if (c == '{' || c == '[') {
        if (stack_.size() == kMaxPrettyDepth) {
          too_deep_ = true;
          return false;
        }
        const char close = c == '{' ? '}' : ']';
        ++p_;
        SkipBlanks();
        if (p_ != end_ && *p_ == close) {
          ++p_;
          out_ += c;
          out_ += close;
        } else {
          stack_.push_back(c);
          out_ += c;
          NewLine();
          if (c == '{' && !Key()) return false;
          continue;  // its first member or element
        }
      } else if (!Scalar()) {
        return false;
      }
      // A value is complete: close containers, or go on to the next member.
      for (;;) {
        SkipBlanks();
        if (stack_.empty()) return p_ == end_;
        if (p_ == end_) return false;
        const char close = stack_.back() == '{' ? '}' : ']';
        if (*p_ == close) {
          ++p_;
          stack_.pop_back();
          NewLine();
          out_ += close;
          continue;
        }
        if (*p_ != ',') return false;
        ++p_;
        out_ += ',';
        NewLine();
        if (stack_.back() == '{' && !Key()) return false;
        break;
      }
    }
  }

  void SkipBlanks() {
    while (p_ != end_ && (*p_ == ' ' || *p_ == '\t' || *p_ == '\n' || *p_ == '\r')) ++p_;
  }

  void NewLine() {
    out_ += '\n';
    out_.append(2 * stack_.size(), ' ');
  }

  // A member's name and its colon.
  bool Key() {
    SkipBlanks();
    if (p_ == end_ || *p_ != '"' || !String()) return false;
    SkipBlanks();
    if (p_ == end_ || *p_ != ':') return false;
    ++p_;
    out_ += ": ";
    return true;
  }

  bool Scalar() {
    const char c = *p_;
    if (c == '"') return String();
    if (c == '-' || IsDigit(c)) return Number();
    return Literal("true") || Literal("false") || Literal("null");
  }

  bool Literal(const char* word) {
    const size_t length = std::strlen(word);
    if (static_cast<size_t>(end_ - p_) < length || std::memcmp(p_, word, length) != 0) return false;
    out_.append(p_, length);
    p_ += length;
    return true;
  }

  bool Number() {
    vandrel::json_scan::NumberToken token;
    if (!vandrel::json_scan::ScanNumber(p_, end_, &token)) return false;
    out_.append(p_, token.end);
    p_ = token.end;
    return true;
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

  // The escape at p_ (a backslash).
  bool Escape() {
    if (end_ - p_ < 2) return false;
    const char kind = p_[1];
    if (kind != '\0' && std::strchr("\"\\/bfnrt", kind) != nullptr) {
      out_.append(p_, 2);
      p_ += 2;
      return true;
    }
    if (kind != 'u') return false;
    const long code = Hex4(p_ + 2);
    if (code < 0) return false;
    const auto unit = static_cast<uint32_t>(code);
    if (IsHighSurrogate(unit) && end_ - p_ >= 12 && p_[6] == '\\' && p_[7] == 'u') {
      const long low = Hex4(p_ + 8);
      if (low >= 0 && IsLowSurrogate(static_cast<uint32_t>(low))) {
        AppendUtf8(0x10000 + ((unit - 0xd800) << 10) + (static_cast<uint32_t>(low) - 0xdc00), &out_);
        p_ += 12;
        return true;
      }
    }
    if (unit < 0xa0 || IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
      out_.append(p_, 6);  // ASCII, a C1 control or half a pair: as written
    } else {
      AppendUtf8(unit, &out_);
    }
    p_ += 6;
    return true;
  }

  bool String() {
    out_ += '"';
    ++p_;
    while (p_ != end_) {
      const auto c = static_cast<unsigned char>(*p_);
      if (c == '"') {
        out_ += '"';
        ++p_;
        return true;
      }
      if (c == '\\') {
        if (!Escape()) return false;
      } else if (c < 0x20) {
        return false;
      } else if (c < 0x80) {
        out_ += static_cast<char>(c);
        ++p_;
      } else {
        const size_t length =
            Utf8SequenceLength(reinterpret_cast<const unsigned char*>(p_), static_cast<size_t>(end_ - p_));
        if (length == 0) return false;
        out_.append(p_, length);
        p_ += length;
      }
    }
    return false;
  }

  const char* p_;
  const char* const end_;
  std::string& out_;
  std::vector<char> stack_;  // '{' or '[' for each open container
  bool too_deep_ = false;
};

}  // namespace

PrettyResult PrettyJson(const char* text, size_t size, std::string* out) {
  return Indenter(text, size, out).Run();
}

}  // namespace payload
