// What invokeJob and parseJob do between reading their texts and handing
// back a result, shared with the C interface (capi/), so that both seal
// and open the same bytes by construction.
//
// Sealing takes two steps, so that the natives can log the request's text
// between them: the request's compact JSON with "common" attached is
// written into room for its sealed form, then sealed where it lies.
#ifndef VANDREL_COMMON_JOB_TEXT_H
#define VANDREL_COMMON_JOB_TEXT_H

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "crypto/sealed_text.h"
#include "jsontext/result_text.h"

namespace vandrel {

// The most characters a sealed text may have: one Java string's worth, so
// that a text sealed for native code could also have been sealed for Java.
inline constexpr size_t kMaxSealedText = 0x7FFFFFFF;

enum class JobText {
  kWritten,      // the request's text is in `out`, with room to seal it
  kNotAnObject,  // the top level cannot take "common"
  kTooLong,      // its sealed form would be longer than kMaxSealedText
};

// The request's text (standard UTF-8, or any bytes, taken as jsoncpp's
// road takes them) with "common" set to the map as it is now, written into
// `out` with room for SealedTextLength of it. Throws what WriteRequestJson
// throws.
JobText WriteJobText(std::string_view request, ResultText* out);

// Seals the `length` bytes of text that WriteJobText wrote into `out` in
// place: `out` then holds the sealed text. `key` is 16 key bytes.
void SealJobText(ResultText* out, size_t length, const unsigned char* key);

}  // namespace vandrel

#endif  // VANDREL_COMMON_JOB_TEXT_H
