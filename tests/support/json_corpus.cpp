#include "json_corpus.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <sstream>

#include "jsoncpp_writer.h"

namespace vandrel::test_support {
namespace {

constexpr size_t kPlaneBlocks = 256;  // 256 code points each: all of U+0000..U+FFFF

template <typename T, size_t N>
const T& Pick(Rng& rng, const T (&items)[N]) {
  return items[rng.Below(N)];
}

// Standard UTF-8 forms, surrogates included (ED A0 80 for U+D800), and the
// 4-byte form of anything up to 0x1FFFFF.
void AppendUtf8(unsigned code, std::string* out) {
  if (code < 0x80) {
    *out += static_cast<char>(code);
  } else if (code < 0x800) {
    *out += static_cast<char>(0xC0 | (code >> 6));
    *out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    *out += static_cast<char>(0xE0 | (code >> 12));
    *out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    *out += static_cast<char>(0xF0 | (code >> 18));
    *out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    *out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

void AppendEscape(unsigned unit, Rng& rng, std::string* out) {
  static constexpr char kLower[] = "0123456789abcdef";
  static constexpr char kUpper[] = "0123456789ABCDEF";
  const char* digits = rng.Percent(50) ? kLower : kUpper;
  *out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) *out += digits[(unit >> shift) & 0xF];
}

// An escape of any BMP code point; a high surrogate gets the second \u
// jsoncpp requires (mostly a low surrogate, sometimes anything).
void AppendCodeEscape(unsigned code, Rng& rng, std::string* out) {
  AppendEscape(code, rng, out);
  if (code >= 0xD800 && code <= 0xDBFF) {
    const unsigned second = rng.Percent(80) ? 0xDC00 + static_cast<unsigned>(rng.Below(0x400))
                                            : static_cast<unsigned>(rng.Below(0x10000));
    AppendEscape(second, rng, out);
  }
}

unsigned RandomBmp(Rng& rng) { return static_cast<unsigned>(rng.Below(0x10000)); }
unsigned RandomAstral(Rng& rng) { return 0x10000 + static_cast<unsigned>(rng.Below(0x100000)); }

// One piece of raw string content: anything jsoncpp's reader keeps as it is.
void AppendRawPiece(Rng& rng, std::string* out) {
  switch (rng.Below(12)) {
    case 0:
    case 1:
    case 2:
      for (size_t n = 1 + rng.Below(8); n > 0; --n)
        *out += static_cast<char>(0x20 + rng.Below(0x5F));
      break;
    case 3:
      *out += Pick(rng, {'"', '\\', '/', '\b', '\f', '\n', '\r', '\t', '\x7f'});
      break;
    case 4:
      *out += static_cast<char>(rng.Below(0x20));  // a raw control byte, zero included
      break;
    case 5: {
      unsigned code = 0x80 + static_cast<unsigned>(rng.Below(0x10000 - 0x80));
      if (code >= 0xD800 && code <= 0xDFFF) code -= 0x800;
      AppendUtf8(code, out);
      break;
    }
    case 6:
      AppendUtf8(0xD800 + static_cast<unsigned>(rng.Below(0x800)), out);  // a surrogate, raw
      break;
    case 7:
      AppendUtf8(RandomAstral(rng), out);
      break;
    case 8:
      AppendUtf8(0x110000 + static_cast<unsigned>(rng.Below(0xF0000)), out);  // above U+10FFFF
      break;
    case 9:
      *out += static_cast<char>(0x80 + rng.Below(0x80));  // any byte from 0x80 up, alone
      break;
    case 10:
      *out += Pick(rng, {std::string("\xC0\x80"), std::string("\xE0\x80\x80"),
                         std::string("\xF0\x80\x80\x80"), std::string("\xC1\xBF")});  // overlong
      break;
    default:
      // A lead byte whose sequence is cut short by whatever follows.
      *out += Pick(rng, {'\xC3', '\xE4', '\xF0', '\xF4', '\xF7'});
      if (rng.Percent(50)) *out += '\xB8';
      break;
  }
}

}  // namespace

const char* KindName(DocumentKind kind) {
  // clang-format off
  switch (kind) {
    case DocumentKind::kPlane: return "plane";
    case DocumentKind::kValue: return "value";
    case DocumentKind::kStyled: return "styled";
    case DocumentKind::kStrict: return "strict";
    case DocumentKind::kAstral: return "astral";
    case DocumentKind::kDeep: return "deep";
    case DocumentKind::kMutated: return "mutated";
    case DocumentKind::kBytes: return "bytes";
  }
  // clang-format on
  return "?";
}

std::vector<Json::Value> Corpus::Commons() {
  std::vector<Json::Value> commons;
  commons.emplace_back();  // null: the map before any member access
  commons.emplace_back(Json::objectValue);

  Json::Value profile;
  profile["gcp_code"] = "gcp-100";
  profile["game_code"] = "game-200";
  profile["game_name"] = "\xE6\xB8\xB8\xE6\x88\x8F \"demo\"\n";
  profile["package_name"] = "cn.qbex.demo";
  profile["server_version"] = "5.0.2";
  profile["client_version"] = "5.0.2.13";
  profile["game_version"] = "2.3.1";
  profile["simulator"] = 0;
  profile["aid"] = "";
  profile["android_id"] = "a1b2c3d4e5f60718";
  profile["network"] = 4;
  profile["os"] = 1;
  profile["os_version"] = "13";
  profile["mobile_model"] = "Pixel 7";
  profile["mobile_mfrs"] = "Google";
  profile["mobile_brand"] = "google";
  profile["never_set"];  // read while missing: null
  commons.push_back(profile);

  Json::Value odd;
  odd["device_id"] = "\xF0\x9F\x98\x80";
  odd["bytes"] = std::string("\x00\x01\x1f\x7f\"\\/\x80\xC3\xF4\x90\x80\x80", 14);
  odd["min"] = std::numeric_limits<Json::Int64>::min();
  odd["max"] = std::numeric_limits<Json::UInt64>::max();
  odd[std::string("k\0ey", 4)] = Json::Value();
  commons.push_back(odd);

  Json::Value array(Json::arrayValue);
  array.append(1);
  array.append("x");
  array.append(Json::Value());
  commons.push_back(array);
  commons.emplace_back("a string");
  commons.emplace_back(3.5);
  commons.emplace_back(-7);
  commons.emplace_back(true);
  Json::Value nested;
  nested["a"]["b"].append(1);
  nested["a"]["b"].append(Json::Value(Json::objectValue));
  commons.push_back(nested);
  return commons;
}

std::string Corpus::RandomBytes(size_t pieces) {
  std::string bytes;
  for (; pieces > 0; --pieces) AppendRawPiece(rng_, &bytes);
  return bytes;
}

// Keys from a small pool (so objects get duplicates and keys that begin one
// another), or any bytes.
std::string Corpus::RandomKey() {
  // clang-format off
  static const std::string kPool[] = {"a", "ab", "abc", "b", "common", "commo", "commonx", "",
                                      std::string("a\0b", 3), "\xC3\xA9", "id", "z",
                                      "server_version", "server_version2", "server_versioo"};
  // clang-format on
  return rng_.Percent(70) ? Pick(rng_, kPool) : RandomBytes(rng_.Below(4));
}

Json::Value Corpus::RandomValue(int depth) {
  const size_t choice = rng_.Below(depth < 5 ? 10 : 7);
  switch (choice) {
    case 0:
      return Json::Value();
    case 1:
      return Json::Value(rng_.Percent(50));
    case 2: {
      // clang-format off
      switch (rng_.Below(6)) {
        case 0: return Json::Value(static_cast<Json::Int64>(rng_.Below(2001)) - 1000);
        case 1: return Json::Value(static_cast<Json::Int64>(rng_.Bits()));
        case 2: return Json::Value(std::numeric_limits<Json::Int64>::min());
        case 3: return Json::Value(std::numeric_limits<Json::Int64>::max());
        case 4: return Json::Value(static_cast<Json::UInt64>(rng_.Bits() | (uint64_t{1} << 63)));
        default: return Json::Value(std::numeric_limits<Json::UInt64>::max());
      }
      // clang-format on
    }
    case 3: {
      double real = 0;
      switch (rng_.Below(7)) {
        case 0: {
          const uint64_t bits = rng_.Bits();
          std::memcpy(&real, &bits, sizeof real);
          if (!std::isfinite(real)) real = 1.5;
          break;
        }
        case 1:
          real = static_cast<double>(static_cast<int64_t>(rng_.Below(100001)) - 50000) / 64;
          break;
        case 2:
          real = 0.1 * static_cast<double>(rng_.Below(1000));
          break;
        case 3:
          real = Pick(rng_, {-0.0, 0.0, 1.0, 1e16, 1e17, 123456789012345678.0});
          break;
        case 4:
          real = Pick(rng_, {std::numeric_limits<double>::denorm_min(),
                             std::numeric_limits<double>::min(), std::numeric_limits<double>::max(),
                             -std::numeric_limits<double>::max(), 2.2250738585072009e-308});
          break;
        case 5:
          real = std::pow(10.0, static_cast<double>(rng_.Below(617)) - 308);
          break;
        default:
          real = std::ldexp(static_cast<double>(rng_.Bits() >> 11),
                            static_cast<int>(rng_.Below(200)) - 100);
          break;
      }
      return Json::Value(real);
    }
    case 4:
    case 5:
    case 6:
      return Json::Value(RandomBytes(rng_.Below(6)));
    case 7:
    case 8: {
      Json::Value array(Json::arrayValue);
      for (size_t n = rng_.Below(5); n > 0; --n) array.append(RandomValue(depth + 1));
      return array;
    }
    default: {
      Json::Value object(Json::objectValue);
      for (size_t n = rng_.Below(6); n > 0; --n) object[RandomKey()] = RandomValue(depth + 1);
      return object;
    }
  }
}

void Corpus::Space(std::string* out) {
  if (rng_.Percent(70)) return;
  *out += Pick(rng_, {" ", "\n", "\t", "\r\n", "  \n\t ", "\r"});
}

void Corpus::StrictString(std::string* out, size_t pieces) {
  *out += '"';
  for (; pieces > 0; --pieces) {
    switch (rng_.Below(9)) {
      case 0:
      case 1: {
        std::string piece;
        AppendRawPiece(rng_, &piece);
        for (const char c : piece) {
          if (c == '"' || c == '\\') *out += '\\';
          *out += c;
        }
        break;
      }
      case 2:
        *out += Pick(rng_, {"\\\"", "\\\\", "\\/", "\\b", "\\f", "\\n", "\\r", "\\t"});
        break;
      case 3:
        AppendCodeEscape(static_cast<unsigned>(rng_.Below(0x80)), rng_, out);  // \u0000..\u007f
        break;
      case 4:
        AppendCodeEscape(RandomBmp(rng_), rng_, out);
        break;
      case 5:
        AppendCodeEscape(0xD800 + static_cast<unsigned>(rng_.Below(0x800)), rng_, out);
        break;
      case 6: {
        // A lead byte right before an escape: the writer's step takes the
        // escape's bytes.
        *out += Pick(rng_, {std::string("\xC3"), std::string("\xE4\xB8"), std::string("\xF0\x9F"),
                            std::string("\xF0"), std::string("\x9F")});
        if (rng_.Percent(50)) {
          AppendCodeEscape(RandomBmp(rng_), rng_, out);
        } else {
          *out += Pick(rng_, {"\\n", "\\\"", "\\\\", "\\u0041"});
        }
        break;
      }
      case 7:
        *out += "plain text ";
        break;
      default:
        AppendUtf8(RandomAstral(rng_), out);
        break;
    }
  }
  // Sometimes a lead byte whose sequence the closing quote cuts short.
  if (rng_.Percent(5)) *out += Pick(rng_, {'\xC3', '\xE4', '\xF0'});
  *out += '"';
}

void Corpus::StrictKey(std::string* out) {
  // Keys that are equal once decoded: "k" and "\u006b", "é" raw and escaped.
  // clang-format off
  static const char* const kPool[] = {"\"a\"", "\"ab\"", "\"b\"", "\"common\"", "\"k\"", "\"\\u006b\"",
                                      "\"\xC3\xA9\"", "\"\\u00E9\"", "\"\"", "\"a\\u0000b\"",
                                      "\"comm\\u006fn\"", "\"id\"", "\"abcdefghij\"", "\"abcdefgh\"",
                                      "\"abcdefghi\\u006a\"", "\"abcdefghijk\""};
  // clang-format on
  if (rng_.Percent(75)) {
    *out += Pick(rng_, kPool);
  } else {
    StrictString(out, rng_.Below(3));
  }
}

void Corpus::StrictNumber(std::string* out) {
  const auto digits = [&](size_t count, bool leading_zero) {
    for (size_t i = 0; i < count; ++i) {
      *out +=
          static_cast<char>('0' + (i == 0 && !leading_zero ? 1 + rng_.Below(9) : rng_.Below(10)));
    }
  };
  switch (rng_.Below(5)) {
    case 0:
      // clang-format off
      *out += Pick(rng_, {"0", "-0", "1", "-1", "9223372036854775807", "9223372036854775808",
                          "-9223372036854775808", "-9223372036854775809", "18446744073709551615",
                          "18446744073709551616", "99999999999999999999", "-0.0", "0.0", "0e5",
                          "1E+2", "2.5e-3", "1e300", "-1e300", "1e-400", "4.9e-324", "2.4e-324",
                          "1.7976931348623157e308", "0.1", "100000000000000000000000"});
      // clang-format on
      return;
    case 1:  // an integer of up to 22 digits
      if (rng_.Percent(30)) *out += '-';
      digits(1 + rng_.Below(22), false);
      return;
    default: {  // a real
      if (rng_.Percent(30)) *out += '-';
      const size_t whole = 1 + rng_.Below(rng_.Percent(80) ? 6 : 25);
      if (rng_.Percent(20)) {
        *out += '0';
      } else {
        digits(whole, false);
      }
      const bool fraction = rng_.Percent(70);
      if (fraction) {
        *out += '.';
        digits(1 + rng_.Below(rng_.Percent(80) ? 6 : 25), true);
      }
      if (!fraction || rng_.Percent(50)) {
        *out += rng_.Percent(50) ? 'e' : 'E';
        const bool minus = rng_.Percent(50);
        if (minus) {
          *out += '-';
        } else if (rng_.Percent(50)) {
          *out += '+';
        }
        // Up to 1e300 and far below the smallest denormal: no overflow.
        const size_t exponent = minus ? rng_.Below(rng_.Percent(80) ? 30 : 420)
                                      : rng_.Below(rng_.Percent(80) ? 30 : 300 - whole);
        *out += std::to_string(exponent);
      }
      return;
    }
  }
}

void Corpus::StrictValue(std::string* out, int depth) {
  const size_t choice = rng_.Below(depth < 5 ? 10 : 7);
  switch (choice) {
    case 0:
      *out += Pick(rng_, {"true", "false", "null"});
      return;
    case 1:
    case 2:
      StrictNumber(out);
      return;
    case 3:
    case 4:
    case 5:
    case 6:
      StrictString(out, rng_.Below(6));
      return;
    case 7:
    case 8: {
      if (rng_.Percent(25)) {
        StrictRecords(out, depth + 1);
        return;
      }
      *out += '[';
      Space(out);
      for (size_t n = rng_.Below(5), i = 0; i < n; ++i) {
        if (i > 0) {
          *out += ',';
          Space(out);
        }
        StrictValue(out, depth + 1);
        Space(out);
      }
      *out += ']';
      return;
    }
    default:
      StrictObject(out, depth + 1, false);
      return;
  }
}

void Corpus::StrictObject(std::string* out, int depth, bool top) {
  *out += '{';
  Space(out);
  for (size_t n = rng_.Below(top ? 9 : 6), i = 0; i < n; ++i) {
    if (i > 0) {
      *out += ',';
      Space(out);
    }
    StrictKey(out);
    Space(out);
    *out += ':';
    Space(out);
    StrictValue(out, depth);
    Space(out);
  }
  *out += '}';
}

// An array of objects that mostly share their keys and their order, as a
// request's list of items does; now and then a record has one key changed,
// one dropped or one more.
void Corpus::StrictRecords(std::string* out, int depth) {
  std::vector<std::string> keys(1 + rng_.Below(7));
  for (std::string& key : keys) StrictKey(&key);
  *out += '[';
  for (size_t n = 2 + rng_.Below(4), i = 0; i < n; ++i) {
    if (i > 0) *out += ',';
    std::vector<std::string> record = keys;
    if (rng_.Percent(30)) {
      std::string other;
      StrictKey(&other);
      switch (rng_.Below(3)) {
        case 0:
          record[rng_.Below(record.size())] = other;
          break;
        case 1:
          record.pop_back();
          break;
        default:
          record.push_back(other);
          break;
      }
    }
    *out += '{';
    for (size_t k = 0; k < record.size(); ++k) {
      if (k > 0) *out += ',';
      *out += record[k];
      *out += ':';
      StrictValue(out, depth + 1);
    }
    *out += '}';
  }
  *out += ']';
}

// Every code point of one block of 256, raw (surrogates as their three
// bytes, U+0000 as a zero byte) and escaped, in a value and in keys.
std::string Corpus::Plane(size_t block) {
  const unsigned first = static_cast<unsigned>(block * 256);
  std::string raw;
  std::string escaped;
  for (unsigned code = first; code < first + 256; ++code) {
    AppendUtf8(code, &raw);
    AppendCodeEscape(code, rng_, &escaped);
  }
  std::string text = "{\"raw\":\"";
  for (const char c : raw) {
    if (c == '"' || c == '\\') text += '\\';
    text += c;
  }
  text += "\",\"escaped\":\"" + escaped + "\"";
  for (unsigned code = first; code < first + 256; code += 37) {
    text += ",\"";
    std::string key;
    AppendUtf8(code, &key);
    if (key == "\"" || key == "\\") text += '\\';
    text += key + "\":" + std::to_string(code) + ",\"";
    AppendCodeEscape(code, rng_, &text);
    text += "\":-" + std::to_string(code);
  }
  return text + "}";
}

std::string Corpus::Astral() {
  std::string text = "{";
  for (size_t n = 1 + rng_.Below(6), i = 0; i < n; ++i) {
    if (i > 0) text += ',';
    text += "\"s" + std::to_string(i) + "\":\"";
    for (size_t k = 1 + rng_.Below(8); k > 0; --k) {
      const unsigned code = RandomAstral(rng_);
      switch (rng_.Below(4)) {
        case 0:
          AppendUtf8(code, &text);
          break;
        case 1: {
          const unsigned above = code - 0x10000;
          AppendEscape(0xD800 + (above >> 10), rng_, &text);
          AppendEscape(0xDC00 + (above & 0x3FF), rng_, &text);
          break;
        }
        case 2:
          AppendUtf8(0x110000 + static_cast<unsigned>(rng_.Below(0xF0000)), &text);
          break;
        default:
          // clang-format off
          text += Pick(rng_, {std::string("\xF8\x88\x80\x80\x80"), std::string("\xFC\x84\x80\x80\x80\x80"),
                              std::string("\xFE"), std::string("\xFF")});
          // clang-format on
          break;
      }
    }
    text += '"';
  }
  return text + "}";
}

// Nesting around jsoncpp's limit, arrays and objects mixed, sometimes with
// members before the deep one, in "common" or after a long prefix.
std::string Corpus::Deep() {
  const size_t depth = 995 + rng_.Below(11);
  std::string text;
  std::string closers;
  const bool top_object = rng_.Percent(80);
  if (top_object) {
    text += "{";
    if (rng_.Percent(30)) text += "\"a\":[1,2,{\"b\":\"c\"}],";
    text += rng_.Percent(20) ? "\"common\":" : "\"deep\":";
    closers = "}";
  }
  for (size_t level = top_object ? 1 : 0; level < depth; ++level) {
    if (rng_.Percent(50)) {
      text += rng_.Percent(20) ? "[0," : "[";
      closers += ']';
    } else {
      text += rng_.Percent(20) ? "{\"x\":1,\"k\":" : "{\"k\":";
      closers += '}';
    }
  }
  // The innermost container (after "[0," not empty: no trailing comma).
  if (closers.back() == ']') {
    const bool after_comma = text.back() == ',';
    text += after_comma ? Pick(rng_, {"1", "\"s\"", "[]", "{}"})
                        : Pick(rng_, {"", "1", "\"s\"", "[]", "{}"});
  } else {
    text += Pick(rng_, {"1", "\"s\"", "[]", "{}", "null"});
  }
  for (auto it = closers.rbegin(); it != closers.rend(); ++it) text += *it;
  if (top_object && text.back() == '}' && rng_.Percent(20)) {
    text.insert(text.size() - 1, ",\"z\":\"after\"");
  }
  return text;
}

std::string Corpus::Mutate(std::string text) {
  // clang-format off
  static const std::string kInserts[] = {
      "/*c*/", "//c\n", ",", "\xEF\xBB\xBF", "01", "1.", "-", "+1", "1e", ".5", "1e400", "-1e400",
      "\"\\ud800\"", "\"\\ud800x\"", "\"\\ud800\\u12\"", "\"\\x\"", "\"\\u12G4\"", "\"a", "NaN",
      "Infinity", "-Infinity", "'a'", "0x1F", std::string(1, '\0'), "tru", "nul"};
  // clang-format on
  static const char kBytes[] = "{}[],:\"\\/*0123456789-+.eE \ntfnu\x7f\x80\xC3";
  for (size_t edits = 1 + rng_.Below(3); edits > 0; --edits) {
    const size_t at = rng_.Below(text.size() + 1);
    switch (rng_.Below(8)) {
      case 0:
        if (!text.empty()) text[rng_.Below(text.size())] = kBytes[rng_.Below(sizeof kBytes - 1)];
        break;
      case 1:
        text.insert(at, 1, kBytes[rng_.Below(sizeof kBytes - 1)]);
        break;
      case 2:
        if (!text.empty()) text.erase(rng_.Below(text.size()), 1);
        break;
      case 3:
        text.resize(at);
        break;
      case 4:
        text.insert(at, Pick(rng_, kInserts));
        break;
      case 5:
        text = "\xEF\xBB\xBF" + text;
        break;
      case 6:
        text += Pick(rng_, {std::string("x"), std::string("}"), std::string(" 1"),
                            std::string(1, '\0'), std::string(" "), std::string("{}")});
        break;
      default: {
        // A trailing comma before a closer.
        const size_t closer = text.find_first_of("}]", at);
        if (closer != std::string::npos) text.insert(closer, ",");
        break;
      }
    }
  }
  if (rng_.Percent(30)) {
    // A member of a non-strict or failing form.
    const size_t open = text.find('{');
    if (open != std::string::npos) {
      text.insert(open + 1, "\"m\":" + Pick(rng_, kInserts) + ",");
    }
  }
  return text;
}

std::string Corpus::Bytes() {
  static const char kAlphabet[] = "{}[],:\"\\/ 0123456789-.eEtrufalsn\x01\x80\xC3\xFF";
  std::string text;
  for (size_t n = rng_.Below(40); n > 0; --n) text += kAlphabet[rng_.Below(sizeof kAlphabet - 1)];
  return text;
}

Document Corpus::Next() {
  Document document{DocumentKind::kPlane, true, std::string(), Json::Value()};
  const size_t index = made_++;
  if (index < kPlaneBlocks) {
    document.text = Plane(index);
    return document;
  }
  const size_t roll = rng_.Below(100);
  if (roll < 22) {
    document.kind = DocumentKind::kValue;
  } else if (roll < 30) {
    document.kind = DocumentKind::kStyled;
  } else if (roll < 60) {
    document.kind = DocumentKind::kStrict;
  } else if (roll < 65) {
    document.kind = DocumentKind::kAstral;
  } else if (roll < 66) {
    document.kind = DocumentKind::kDeep;
  } else if (roll < 94) {
    document.kind = DocumentKind::kMutated;
  } else {
    document.kind = DocumentKind::kBytes;
  }
  switch (document.kind) {
    case DocumentKind::kValue:
    case DocumentKind::kStyled: {
      document.value = Json::Value(Json::objectValue);
      for (size_t n = rng_.Below(8); n > 0; --n) document.value[RandomKey()] = RandomValue(1);
      if (document.kind == DocumentKind::kValue) {
        document.text = test_support::JsoncppCompactText(document.value);
      } else {
        Json::StreamWriterBuilder builder;
        builder["indentation"] = rng_.Percent(50) ? "\t" : "   ";
        std::ostringstream out;
        std::unique_ptr<Json::StreamWriter>(builder.newStreamWriter())->write(document.value, &out);
        document.text = out.str();
      }
      break;
    }
    case DocumentKind::kStrict:
      Space(&document.text);
      StrictObject(&document.text, 0, true);
      Space(&document.text);
      break;
    case DocumentKind::kAstral:
      document.text = Astral();
      break;
    case DocumentKind::kDeep:
      document.text = Deep();
      break;
    case DocumentKind::kMutated: {
      std::string text;
      StrictObject(&text, 0, true);
      document.text = Mutate(text);
      document.strict = false;
      break;
    }
    default:
      document.text = Bytes();
      document.strict = false;
      break;
  }
  return document;
}

}  // namespace vandrel::test_support
