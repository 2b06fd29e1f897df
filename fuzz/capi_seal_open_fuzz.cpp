// The C interface's seal and open pair, from any bytes: vandrel_seal gives
// what invokeJob's steps give (WriteRequestJson, then sealed in place), with
// the refusal that matches their error, and vandrel_open gives that text
// back; the same bytes taken as a sealed text open as AesUtils::Decrypt
// opens them, or are refused as no sealed text, and as the member "p" of a
// response envelope alike. No result is ever left on a refusal.
#include <json/json.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "capi/vandrel.h"
#include "common/request_json.h"
#include "crypto/aes_utils.h"
#include "crypto/sealed_text.h"
#include "fuzz_check.h"

namespace {

const char kKey[] = "0123456789abcdefXYZ";
const auto* const kKeyBytes = reinterpret_cast<const unsigned char*>(kKey);

struct Freed {
  void operator()(char* p) const { vandrel_free(p); }
};
using Result = std::unique_ptr<char, Freed>;

// invokeJob's steps, or the status their error stands for.
int NativeSteps(const std::string& request, std::string* sealed) {
  std::string json;
  try {
    if (vandrel::WriteRequestJson(request, &json) == vandrel::RequestJson::kNotAnObject) {
      return VANDREL_NOT_AN_OBJECT;
    }
  } catch (const Json::RuntimeError&) {
    return VANDREL_TOO_DEEP;
  }
  const size_t length = json.size();
  json.resize(*vandrel::SealedTextLength(length));
  vandrel::SealInPlace(reinterpret_cast<uint8_t*>(json.data()), length, kKeyBytes);
  *sealed = json;
  return VANDREL_OK;
}

bool HexDigits(const std::string& text) {
  for (const char c : text) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

void CheckOpening(const std::string& text, int status, char* opened, size_t length) {
  const bool shaped = text.size() % 2 == 0 && text.size() >= 32 && HexDigits(text);
  if (!shaped) {
    FUZZ_CHECK(status == VANDREL_BAD_SEALED_TEXT, "no sealed text is refused as one");
    FUZZ_CHECK(opened == nullptr && length == 0, "no result on a refusal");
    return;
  }
  FUZZ_CHECK(status == VANDREL_OK, "a sealed text opens");
  const std::unique_ptr<char, decltype(&std::free)> expected(
      AesUtils::Decrypt(text.c_str(), kKeyBytes), &std::free);
  FUZZ_CHECK(expected != nullptr && std::string(opened, length) == expected.get(),
             "opened as AesUtils::Decrypt opens it");
  FUZZ_CHECK(opened[length] == '\0', "the result is zero-terminated");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);

  std::string expected;
  const int native = NativeSteps(input, &expected);
  char* sealed = reinterpret_cast<char*>(1);
  size_t sealed_length = 1;
  const int status = vandrel_seal(kKey, 16, input.data(), input.size(), &sealed, &sealed_length);
  const Result sealed_owner(status == VANDREL_OK ? sealed : nullptr);
  FUZZ_CHECK(status == native, "the status stands for invokeJob's outcome");
  if (status != VANDREL_OK) {
    FUZZ_CHECK(sealed == nullptr && sealed_length == 0, "no result on a refusal");
  } else {
    FUZZ_CHECK(std::string(sealed, sealed_length) == expected, "sealed as invokeJob seals it");
    char* opened = nullptr;
    size_t opened_length = 0;
    FUZZ_CHECK(vandrel_open(kKey, 16, sealed, sealed_length, &opened, &opened_length) == VANDREL_OK,
               "what was sealed opens");
    const Result opened_owner(opened);
    std::string json;
    vandrel::WriteRequestJson(input, &json);
    FUZZ_CHECK(std::string(opened, opened_length) == json, "opening gives the request's text back");
  }

  // The bytes as a sealed text, bare and in an envelope.
  if (std::memchr(input.data(), 0, input.size()) == nullptr) {
    char* opened = reinterpret_cast<char*>(1);
    size_t opened_length = 1;
    const int open_status =
        vandrel_open(kKey, 16, input.data(), input.size(), &opened, &opened_length);
    const Result opened_owner(open_status == VANDREL_OK ? opened : nullptr);
    CheckOpening(input, open_status, opened, opened_length);

    Json::Value envelope(Json::objectValue);
    envelope["p"] = input;
    const std::string response = Json::FastWriter().write(envelope);
    char* from_envelope = reinterpret_cast<char*>(1);
    size_t envelope_length = 1;
    const int envelope_status = vandrel_open_envelope(kKey, 16, response.data(), response.size(),
                                                      &from_envelope, &envelope_length);
    const Result envelope_owner(envelope_status == VANDREL_OK ? from_envelope : nullptr);
    CheckOpening(input, envelope_status, from_envelope, envelope_length);
  }
  return 0;
}
