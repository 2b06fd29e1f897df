// The road of a request, from any bytes: read leniently, attach "common",
// write the compact JSON, seal, open. Opening gives the same text back; the
// text is ASCII without control characters; it reads back to an object that
// holds the same "common", and, when every string and key of the request is
// well-formed UTF-8, to an equal value that writes the same text again.
// (Ill-formed UTF-8 is written as U+FFFD or as whatever code point its bytes
// spell, so such keys may read back different and sort anew.)
#include <json/json.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "common/comm_map.h"
#include "crypto/aes_utils.h"
#include "fuzz_check.h"
#include "host/tool_kit.h"

namespace {

const unsigned char kKey[] = "0123456789abcdefXYZ";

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
  Json::Value value;
  try {
    value = ToolKit::ToJsonObject(request);
  } catch (const Json::RuntimeError&) {
    return 0;  // nested deeper than the reader's limit
  }
  if (!value.isNull() && !value.isObject()) return 0;  // cannot take "common"
  const Json::Value common = CommMap::GetInstance()->Snapshot();
  value["common"] = common;

  const std::string json = ToolKit::ToJsonString(value);
  FUZZ_CHECK(!json.empty() && json.front() == '{' && json.back() == '}', "an object");
  for (const char c : json) {
    // U+007F stands unescaped, as every character from U+0020 to U+007F.
    FUZZ_CHECK(c >= 0x20 && c <= 0x7F, "compact JSON is ASCII without control characters");
  }

  const Heap sealed(AesUtils::Encrypt(json.c_str(), kKey));
  FUZZ_CHECK(sealed != nullptr, "sealing gives a text");
  FUZZ_CHECK(std::strlen(sealed.get()) == 32 * (json.size() / 16 + 1), "whole padded blocks");
  const Heap opened(AesUtils::Decrypt(sealed.get(), kKey));
  FUZZ_CHECK(opened != nullptr && opened.get() == json, "opening gives the sealed text back");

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
