// The road of a request as invokeJob takes it, from any bytes: its compact
// JSON with "common" (WriteRequestJson: the request road, and the jsoncpp
// road for what that leaves) against the jsoncpp road with jsoncpp's own
// writer, with the same refusals; then sealed in place as invokeJob seals
// it, against OpenSSL, and opened again. The text is ASCII without control
// characters; it reads back to an object that holds the same "common", and,
// when every string and key of the request is well-formed UTF-8, to an
// equal value that writes the same text again. (Ill-formed UTF-8 is written
// as U+FFFD or as whatever code point its bytes spell, so such keys may read
// back different and sort anew.)
#include <json/json.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <openssl/evp.h>

#include "common/comm_map.h"
#include "common/request_json.h"
#include "crypto/aes_utils.h"
#include "crypto/sealed_text.h"
#include "fuzz_check.h"
#include "host/tool_kit.h"
#include "jsoncpp_writer.h"
#include "jsontext/lenient_json_reader.h"

namespace {

const unsigned char kKey[] = "0123456789abcdefXYZ";
constexpr size_t kBlock = 16;

struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};
using Heap = std::unique_ptr<char, FreeDeleter>;

// Well-formed UTF-8 (RFC 3629): no overlong forms, no surrogates, nothing
// past U+10FFFF.
bool WellFormedUtf8(const std::string& text) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  for (size_t i = 0; i < n;) {
    const unsigned c = s[i];
    size_t extra = 0;
    unsigned code = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if (c >= 0xC2 && c <= 0xDF) {
      extra = 1;
      code = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      extra = 2;
      code = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      extra = 3;
      code = c & 0x07;
    } else {
      return false;
    }
    if (n - i <= extra) return false;
    for (size_t k = 1; k <= extra; ++k) {
      if ((s[i + k] & 0xC0) != 0x80) return false;
      code = (code << 6) | (s[i + k] & 0x3Fu);
    }
    if ((extra == 2 && code < 0x800) || (extra == 3 && (code < 0x10000 || code > 0x10FFFF))) {
      return false;
    }
    if (code >= 0xD800 && code <= 0xDFFF) return false;
    i += extra + 1;
  }
  return true;
}

bool AllWellFormed(const Json::Value& value) {
  switch (value.type()) {
    case Json::stringValue: {
      const char* begin = nullptr;
      const char* end = nullptr;
      value.getString(&begin, &end);
      return WellFormedUtf8(std::string(begin, end));
    }
    case Json::arrayValue:
      for (const Json::Value& element : value) {
        if (!AllWellFormed(element)) return false;
      }
      return true;
    case Json::objectValue:
      for (auto it = value.begin(); it != value.end(); ++it) {
        if (!WellFormedUtf8(it.name()) || !AllWellFormed(*it)) return false;
      }
      return true;
    default:
      return true;
  }
}

// What a road made of a request: its text, a top level that cannot take
// "common", or the message of the Json::RuntimeError it threw.
struct Outcome {
  enum Kind { kText, kNotAnObject, kThrown } kind = kThrown;
  std::string text;
};

Outcome JsoncppRoad(const std::string& request, const Json::Value& common) {
  Json::Value value;
  try {
    value = vandrel::ReadLenientJson(request);
  } catch (const Json::RuntimeError& error) {
    return {Outcome::kThrown, error.what()};
  }
  if (!value.isNull() && !value.isObject()) return {Outcome::kNotAnObject, ""};
  value["common"] = common;
  return {Outcome::kText, vandrel::test_support::JsoncppCompactText(value)};
}

// Room for the sealed form, as invokeJob asks the road for it.
size_t RoomToSeal(size_t length) { return *vandrel::SealedTextLength(length); }

Outcome Library(const std::string& request) {
  try {
    std::string json;
    if (vandrel::WriteRequestJson(request, &json, RoomToSeal) ==
        vandrel::RequestJson::kNotAnObject) {
      return {Outcome::kNotAnObject, ""};
    }
    return {Outcome::kText, json};
  } catch (const Json::RuntimeError& error) {
    return {Outcome::kThrown, error.what()};
  }
}

// OpenSSL's AES-128-CBC with PKCS#7 under the key's first 16 bytes, the iv
// those bytes reversed, in lower-case hex.
std::string OpenSslSealed(const std::string& text) {
  uint8_t iv[kBlock];
  for (size_t i = 0; i < kBlock; ++i) iv[i] = kKey[kBlock - 1 - i];
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  FUZZ_CHECK(ctx != nullptr, "OpenSSL context");
  FUZZ_CHECK(EVP_EncryptInit_ex(ctx, EVP_aes_128_cbc(), nullptr, kKey, iv) == 1, "OpenSSL init");
  std::vector<uint8_t> out(text.size() + kBlock);
  int written = 0;
  int last = 0;
  FUZZ_CHECK(
      EVP_EncryptUpdate(ctx, out.data(), &written, reinterpret_cast<const uint8_t*>(text.data()),
                        static_cast<int>(text.size())) == 1,
      "OpenSSL update");
  FUZZ_CHECK(EVP_EncryptFinal_ex(ctx, out.data() + written, &last) == 1, "OpenSSL final");
  EVP_CIPHER_CTX_free(ctx);
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (int i = 0; i < written + last; ++i) {
    hex += kDigits[out[static_cast<size_t>(i)] >> 4];
    hex += kDigits[out[static_cast<size_t>(i)] & 15];
  }
  return hex;
}

// A map like the one start-up collects, plus members set by the host.
void FillCommonMap() {
  CommMap& map = *CommMap::GetInstance();
  const std::lock_guard<std::mutex> lock(CommMap::Mutex());
  map["aid"] = "";
  map["android_id"] = "a1b2c3d4e5f60718";
  map["game_name"] = "\xE6\xB8\xB8\xE6\x88\x8F \"demo\"\n";
  map["network"] = 4;
  map["os"] = 1;
  map["simulator"] = 0;
  map["device_id"] = "\xF0\x9F\x98\x80";
  map["never_set"];  // read while missing: null
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FillCommonMap();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string request(reinterpret_cast<const char*>(data), size);
  const Json::Value common = CommMap::GetInstance()->Snapshot();
  const Outcome expected = JsoncppRoad(request, common);
  const Outcome got = Library(request);
  FUZZ_CHECK(got.kind == expected.kind, "the same outcome as the jsoncpp road");
  FUZZ_CHECK(got.text == expected.text, "the same text, or the same error, as the jsoncpp road");
  if (got.kind != Outcome::kText) return 0;
  const std::string& json = got.text;
  FUZZ_CHECK(!json.empty() && json.front() == '{' && json.back() == '}', "an object");
  for (const char c : json) {
    // U+007F stands unescaped, as every character from U+0020 to U+007F.
    FUZZ_CHECK(c >= 0x20 && c <= 0x7F, "compact JSON is ASCII without control characters");
  }

  // Sealed where it was written, as invokeJob seals it.
  std::string sealed = json;
  sealed.resize(*vandrel::SealedTextLength(json.size()));
  vandrel::SealInPlace(reinterpret_cast<uint8_t*>(sealed.data()), json.size(), kKey);
  FUZZ_CHECK(sealed == OpenSslSealed(json), "sealed in place as OpenSSL seals it");
  const Heap opened(AesUtils::Decrypt(sealed.c_str(), kKey));
  FUZZ_CHECK(opened != nullptr && opened.get() == json, "opening gives the sealed text back");

  Json::Value value;
  try {
    value = ToolKit::ToJsonObject(request);
  } catch (const Json::RuntimeError&) {
    FUZZ_CHECK(false, "a request that was written reads without error");
  }
  value["common"] = common;
  Json::Value reread;
  try {
    reread = ToolKit::ToJsonObject(json);
  } catch (const Json::RuntimeError&) {
    FUZZ_CHECK(false, "written text reads without error");
  }
  FUZZ_CHECK(reread.isObject(), "the text reads back to an object");
  static const std::string kCommon = "common";
  const Json::Value* reread_common = reread.find(kCommon.data(), kCommon.data() + kCommon.size());
  FUZZ_CHECK(reread_common != nullptr && *reread_common == common, "\"common\" reads back whole");
  if (AllWellFormed(value)) {
    FUZZ_CHECK(reread == value, "the text reads back to an equal value");
    FUZZ_CHECK(ToolKit::ToJsonString(reread) == json, "that value writes the same text");
  }
  return 0;
}
