// Sealing goes through AesUtils::Encrypt, so its output is the library's own.
// Opening is strict where the library is lenient: the text must be hex, of
// whole blocks, and end in valid PKCS#7 padding, so a text that does not
// open cleanly is reported instead of turning into a cut or empty result.
//
// Opening runs AesUtils::Decrypt, which keeps no shared state and so runs
// on every thread at once (the AES_* functions hold the module's lock), and
// checks the padding itself on the last block, which AES_ECB_decrypt gives
// alone: Decrypt's own handling of bad padding cannot be told from a text.
#include "item_codec.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "codec/hex_utils.h"
#include "crypto/aes.h"
#include "crypto/aes_utils.h"

namespace payload {
namespace {

constexpr size_t kBlockSize = 16;
constexpr size_t kBlockDigits = 2 * kBlockSize;

struct FreeDeleter {
  void operator()(void* block) const { std::free(block); }
};
template <typename T>
using Malloced = std::unique_ptr<T, FreeDeleter>;

const unsigned char* Bytes(const std::string& text) {
  return reinterpret_cast<const unsigned char*>(text.c_str());
}

std::string Describe(char c) {
  const auto byte = static_cast<unsigned char>(c);
  char buffer[32];
  if (byte >= 0x20 && byte < 0x7f) {
    std::snprintf(buffer, sizeof buffer, "'%c'", c);
  } else {
    std::snprintf(buffer, sizeof buffer, "byte 0x%02x", byte);
  }
  return buffer;
}

// Why the text is not hex, or "" when it is: an even number of hex digits.
std::string NotHexReason(const char* hex, size_t size) {
  if (size == 0) return "it is empty";
  for (size_t i = 0; i < size; ++i) {
    char value = 0;
    if (!HexUtils::Hex2Char(hex[i], &value)) {
      return "character " + std::to_string(i + 1) + " (counting from 1) is " + Describe(hex[i]) +
             ", not a hex digit";
    }
  }
  if (size % 2 != 0) return "it has an odd number of hex digits (" + std::to_string(size) + ")";
  return "";
}

ItemResult NotHex(const std::string& reason) {
  return {kNotHex, "the sealed text is not hex: " + reason};
}

// The value of each hex digit, and 0xff for every other byte.
struct HexDigits {
  uint8_t value[256];
  constexpr HexDigits() : value() {
    for (int c = 0; c < 256; ++c) {
      value[c] = c >= '0' && c <= '9'   ? static_cast<uint8_t>(c - '0')
                 : c >= 'a' && c <= 'f' ? static_cast<uint8_t>(c - 'a' + 10)
                 : c >= 'A' && c <= 'F' ? static_cast<uint8_t>(c - 'A' + 10)
                                        : uint8_t{0xff};
    }
  }
};
constexpr HexDigits kHexDigits;

// Decodes one block of hex digits; false when one is not a digit.
bool DecodeBlock(const char* hex, uint8_t* out) {
  unsigned bad = 0;
  for (size_t i = 0; i < kBlockSize; ++i) {
    const unsigned high = kHexDigits.value[static_cast<unsigned char>(hex[2 * i])];
    const unsigned low = kHexDigits.value[static_cast<unsigned char>(hex[2 * i + 1])];
    bad |= high | low;
    out[i] = static_cast<uint8_t>(high << 4 | (low & 0xf));
  }
  return bad < 16;
}

// The length of the valid PKCS#7 padding that ends the sealed text (all hex,
// whole blocks), or 0 when it has none. Only the last block is decrypted.
size_t PaddingLength(const char* hex, size_t size, const std::string& key) {
  uint8_t last[kBlockSize];
  uint8_t chain[kBlockSize];
  if (!DecodeBlock(hex + size - kBlockDigits, last)) return 0;
  if (size > kBlockDigits) {
    if (!DecodeBlock(hex + size - 2 * kBlockDigits, chain)) return 0;
  } else {
    for (size_t i = 0; i < kBlockSize; ++i)
      chain[i] = static_cast<uint8_t>(key[kBlockSize - 1 - i]);
  }
  uint8_t plain[kBlockSize];
  AES_ECB_decrypt(last, Bytes(key), plain, kBlockSize);
  for (size_t i = 0; i < kBlockSize; ++i) plain[i] ^= chain[i];
  const size_t pad = plain[kBlockSize - 1];
  if (pad < 1 || pad > kBlockSize) return 0;
  for (size_t i = kBlockSize - pad; i < kBlockSize; ++i) {
    if (plain[i] != pad) return 0;
  }
  return pad;
}

// Refuses an opened text that would not stay one line of the output.
ItemResult CheckOneLine(const char* text, size_t size) {
  const void* line_feed = std::memchr(text, '\n', size);
  const void* carriage_return = std::memchr(text, '\r', size);
  if (line_feed == nullptr && carriage_return == nullptr) return {};
  const bool feed_first =
      carriage_return == nullptr || (line_feed != nullptr && line_feed < carriage_return);
  const char* at = static_cast<const char*>(feed_first ? line_feed : carriage_return);
  return {kLinesFailed, std::string("the opened text holds a ") +
                            (feed_first ? "line feed" : "carriage return") + " at byte " +
                            std::to_string(at - text + 1) +
                            " (counting from 1), and --lines writes each result on one line; open "
                            "this item on its own"};
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

ItemCodec::ItemCodec(const std::string& key, bool envelope) : key_(key), envelope_(envelope) {}

ItemResult ItemCodec::Seal(char* text, size_t size, std::string* out) const {
  if (const void* zero = std::memchr(text, '\0', size)) {
    const size_t at = static_cast<size_t>(static_cast<const char*>(zero) - text);
    return {kZeroByte, "the text holds a zero byte at byte " + std::to_string(at + 1) +
                           " (counting from 1); the library's texts end at their first zero byte, "
                           "so it cannot be sealed"};
  }
  text[size] = '\0';
  const Malloced<char> sealed(AesUtils::Encrypt(text, Bytes(key_)));
  if (!sealed || sealed.get()[0] == '\0') return {kIoError, "cannot seal the text: out of memory"};
  if (envelope_) {
    out->append("{\"p\":\"").append(sealed.get()).append("\"}");
  } else {
    out->append(sealed.get());
  }
  return {};
}

ItemResult ItemCodec::Open(char* item, size_t size, std::string* out) {
  return OpenItem(item, size, true, false, out);
}

ItemResult ItemCodec::OpenLine(char* line, size_t size, bool holds_zero, std::string* out) {
  return OpenItem(line, size, holds_zero, true, out);
}

ItemResult ItemCodec::OpenItem(char* item, size_t size, bool may_hold_zero, bool one_line,
                               std::string* out) {
  if (envelope_) {
    std::string hex;
    ItemResult result = EnvelopePayload(item, item + size, &hex);
    if (!result.ok()) return result;
    return OpenHex(hex.c_str(), hex.size(), true, one_line, out);
  }
  size_t begin = 0;
  while (begin < size && IsBlank(item[begin])) ++begin;
  while (size > begin && IsBlank(item[size - 1])) --size;
  item[size] = '\0';
  return OpenHex(item + begin, size - begin, may_hold_zero, one_line, out);
}

ItemResult ItemCodec::OpenHex(const char* hex, size_t size, bool may_hold_zero, bool one_line,
                              std::string* out) const {
  // Decrypt reads up to the first zero byte; one inside the text is as much
  // "not a hex digit" as any other.
  if (size == 0 || size % kBlockDigits != 0 ||
      (may_hold_zero && std::memchr(hex, '\0', size) != nullptr)) {
    const std::string reason = NotHexReason(hex, size);
    if (!reason.empty()) return NotHex(reason);
    return {kNotWholeBlocks,
            "the sealed text is " + std::to_string(size / 2) +
                " bytes, not a whole number of 16-byte blocks; it may be cut short or "
                "carry extra characters"};
  }
  const size_t pad = PaddingLength(hex, size, key_);
  if (pad == 0) {
    const std::string reason = NotHexReason(hex, size);
    if (!reason.empty()) return NotHex(reason);
    return {kBadPadding,
            "the padding is not valid after decryption: most likely the key is wrong, or the "
            "text was not sealed with this format."};
  }
  const Malloced<char> plain(AesUtils::Decrypt(hex, Bytes(key_)));
  if (!plain) return {kIoError, "cannot open the text: out of memory"};
  // Decrypt gives the empty text for text that is not hex; a text that does
  // decode keeps its size / 2 bytes, of which the padding was zero-filled.
  if (plain.get()[0] == '\0') {
    const std::string reason = NotHexReason(hex, size);
    if (!reason.empty()) return NotHex(reason);
  }
  const size_t length = size / 2 - pad;
  if (one_line) {
    ItemResult result = CheckOneLine(plain.get(), length);
    if (!result.ok()) return result;
  }
  out->append(plain.get(), length);
  return {};
}

ItemResult ItemCodec::EnvelopePayload(const char* begin, const char* end, std::string* hex) {
  if (!reader_) {
    Json::CharReaderBuilder builder;
    builder["failIfExtra"] = true;
    reader_.reset(builder.newCharReader());
  }
  Json::Value root;
  std::string errors;
  if (!reader_->parse(begin, end, &root, &errors)) {
    return {kBadEnvelope, "the envelope is not valid JSON: " + FirstError(errors)};
  }
  if (!root.isObject()) return {kBadEnvelope, "the envelope is not a JSON object"};
  if (!root.isMember("p")) return {kBadEnvelope, "the envelope has no member \"p\""};
  const Json::Value& payload = root["p"];
  if (!payload.isString()) return {kBadEnvelope, "the envelope's member \"p\" is not a string"};
  *hex = payload.asString();
  return {};
}

std::string FirstError(const std::string& report) {
  std::istringstream lines(report);
  std::string line;
  std::string out;
  while (std::getline(lines, line)) {
    const size_t first = line.find_first_not_of(' ');
    if (first == std::string::npos) continue;
    line.erase(0, first);
    if (line.rfind("* ", 0) == 0) {
      if (!out.empty()) break;  // the next error
      out = line.substr(2);
    } else {
      out += (out.empty() ? "" : ": ") + line;
    }
  }
  return out;
}

}  // namespace payload
