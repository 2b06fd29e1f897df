// vandrel_seal, vandrel_open and vandrel_open_envelope: invokeJob's and
// parseJob's roads (common/job_text.h, crypto/sealed_text.h) for texts in
// native memory.
#include <json/json.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "capi/c_call.h"
#include "capi/vandrel.h"
#include "codec/hex_core.h"
#include "common/heap_text.h"
#include "common/job_text.h"
#include "crypto/sealed_text.h"
#include "host/tool_kit.h"
#include "jsontext/json_tree.h"

namespace vandrel::capi {
namespace {

constexpr char kPayload[] = "p";

// A sealed text's digits in native memory; `not_hex` says why a read failed.
struct CDigits {
  const char* text;
  bool* not_hex;
};

bool ReadCDigits(const void* source, size_t first, size_t count, uint8_t* out) {
  const auto& digits = *static_cast<const CDigits*>(source);
  if (HexDecodeTo(digits.text + first, count / 2, out)) return true;
  *digits.not_hex = true;
  return false;
}

// Opens a sealed text with the rules of AesUtils::Decrypt, where those give
// the empty text for a text that is no sealed text at all, a status here.
int OpenSealed(const unsigned char* key, const char* sealed, size_t length, char** opened,
               size_t* opened_length) {
  if (TooLarge(length)) return VANDREL_TOO_LARGE;
  if (length % 2 != 0 || length < 2 * aes::kBlockSize) return VANDREL_BAD_SEALED_TEXT;
  bool not_hex = false;
  const CDigits digits{sealed, &not_hex};
  HeapText plain(OpenSealedText(length, ReadCDigits, &digits, key));
  if (not_hex) return VANDREL_BAD_SEALED_TEXT;
  if (!plain) return VANDREL_OUT_OF_MEMORY;
  const size_t plain_length = std::strlen(plain.get());
  return Handed(plain.release(), plain_length, opened, opened_length);
}

}  // namespace
}  // namespace vandrel::capi

using namespace vandrel::capi;  // NOLINT: the C functions' own helpers

extern "C" int vandrel_seal(const char* key, size_t key_len, const char* request,
                            size_t request_len, char** sealed, size_t* sealed_len) {
  return Fenced([&]() -> int {
    if (!ClearResult(sealed, sealed_len)) return VANDREL_BAD_ARGUMENT;
    if (!Readable(key, key_len) || !Readable(request, request_len)) return VANDREL_BAD_ARGUMENT;
    unsigned char key_bytes[vandrel::aes::kKeySize + 1];
    if (!ReadKey(key, key_len, key_bytes)) return VANDREL_BAD_KEY;
    if (TooLarge(request_len)) return VANDREL_TOO_LARGE;
    vandrel::HeapResult result;  // the one block, sealed in place and handed over
    switch (vandrel::WriteJobText(std::string_view(request, request_len), &result)) {
      case vandrel::JobText::kWritten:
        break;
      case vandrel::JobText::kNotAnObject:
        return VANDREL_NOT_AN_OBJECT;
      case vandrel::JobText::kTooLong:
        return VANDREL_TOO_LARGE;
    }
    vandrel::SealJobText(&result, result.Size(), key_bytes);
    const size_t length = result.Size();
    result.Data()[length] = '\0';  // the block has a byte past its room
    return Handed(result.Release(), length, sealed, sealed_len);
  });
}

extern "C" int vandrel_open(const char* key, size_t key_len, const char* sealed, size_t sealed_len,
                            char** opened, size_t* opened_len) {
  return Fenced([&]() -> int {
    if (!ClearResult(opened, opened_len)) return VANDREL_BAD_ARGUMENT;
    if (!Readable(key, key_len) || !Readable(sealed, sealed_len)) return VANDREL_BAD_ARGUMENT;
    unsigned char key_bytes[vandrel::aes::kKeySize + 1];
    if (!ReadKey(key, key_len, key_bytes)) return VANDREL_BAD_KEY;
    return OpenSealed(key_bytes, sealed, sealed_len, opened, opened_len);
  });
}

extern "C" int vandrel_open_envelope(const char* key, size_t key_len, const char* response,
                                     size_t response_len, char** opened, size_t* opened_len) {
  return Fenced([&]() -> int {
    if (!ClearResult(opened, opened_len)) return VANDREL_BAD_ARGUMENT;
    if (!Readable(key, key_len) || !Readable(response, response_len)) return VANDREL_BAD_ARGUMENT;
    unsigned char key_bytes[vandrel::aes::kKeySize + 1];
    if (!ReadKey(key, key_len, key_bytes)) return VANDREL_BAD_KEY;
    if (TooLarge(response_len)) return VANDREL_TOO_LARGE;
    // Read as RequestKit::DecryptResponse2 reads it.
    Json::Value envelope = ToolKit::ToJsonObject(std::string(response, response_len));
    const vandrel::DismantleOnExit dismantle(envelope);
    const Json::Value* payload =
        envelope.isObject() ? envelope.find(kPayload, kPayload + 1) : nullptr;
    const char* begin = nullptr;
    const char* end = nullptr;
    if (payload == nullptr || !payload->isString() || !payload->getString(&begin, &end)) {
      return VANDREL_BAD_ENVELOPE;
    }
    return OpenSealed(key_bytes, begin, static_cast<size_t>(end - begin), opened, opened_len);
  });
}
