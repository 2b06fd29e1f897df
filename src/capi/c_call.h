// What every function of the C interface shares: the checks of its
// arguments, the fence that turns an exception into a status, and handing
// a result to the caller.
#ifndef VANDREL_CAPI_C_CALL_H
#define VANDREL_CAPI_C_CALL_H

#include <json/json.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>

#include "capi/vandrel.h"
#include "common/job_text.h"
#include "crypto/aes_core.h"

namespace vandrel::capi {

// A result's two places: both must be there, and both say "nothing" until
// the call succeeds.
inline bool ClearResult(char** result, size_t* length) {
  if (result != nullptr) *result = nullptr;
  if (length != nullptr) *length = 0;
  return result != nullptr && length != nullptr;
}

// A text a C caller passes: a null pointer is the empty text, and only
// with the length 0.
inline bool Readable(const char* text, size_t length) { return text != nullptr || length == 0; }

// An input longer than any Java string: nothing for it could be made for
// Java, so nothing is made for native code either.
inline bool TooLarge(size_t length) { return length > kMaxSealedText; }

// The 16 key bytes of a key text, as KeyText takes them from Java: false
// when there are fewer, or a zero byte among them (modified UTF-8, what a
// Java key text becomes, has none).
inline bool ReadKey(const char* key, size_t length, unsigned char (&bytes)[aes::kKeySize + 1]) {
  if (length < aes::kKeySize || std::memchr(key, 0, aes::kKeySize) != nullptr) return false;
  std::memcpy(bytes, key, aes::kKeySize);
  bytes[aes::kKeySize] = 0;
  return true;
}

// Hands a malloc'd, zero-terminated block of `length` bytes of text to the
// caller.
inline int Handed(char* block, size_t length, char** result, size_t* result_length) {
  *result = block;
  *result_length = length;
  return VANDREL_OK;
}

// Copies a text into a new block and hands it over.
inline int HandedCopy(const char* text, size_t length, char** result, size_t* result_length) {
  if (TooLarge(length)) return VANDREL_TOO_LARGE;
  auto* block = static_cast<char*>(std::malloc(length + 1));
  if (block == nullptr) return VANDREL_OUT_OF_MEMORY;
  if (length != 0) std::memcpy(block, text, length);
  block[length] = '\0';
  return Handed(block, length, result, result_length);
}

// Runs a function's body; an exception becomes its status. Every body
// leaves its result unset until its last step, so nothing half made is
// ever handed over.
template <typename Body>
int Fenced(Body&& body) noexcept {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return VANDREL_OUT_OF_MEMORY;
  } catch (const Json::RuntimeError&) {
    // jsoncpp's reader past 1000 levels, or JsonTooDeepError (the stack).
    return VANDREL_TOO_DEEP;
  } catch (const std::length_error&) {
    return VANDREL_TOO_LARGE;
  } catch (...) {
    return VANDREL_FAILED;
  }
}

}  // namespace vandrel::capi

#endif  // VANDREL_CAPI_C_CALL_H
