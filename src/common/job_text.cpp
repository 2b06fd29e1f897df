#include "common/job_text.h"

#include "common/request_json.h"

namespace vandrel {
namespace {

// The room for a request's sealed form, so that it is sealed where the road
// wrote it: no second buffer, no copy (just the text when it could not be
// sealed anyway).
size_t RoomToSeal(size_t length) {
  return SealedTextFits(length, kMaxSealedText) ? *SealedTextLength(length) : length;
}

}  // namespace

JobText WriteJobText(std::string_view request, ResultText* out) {
  if (WriteRequestJson(request, out, RoomToSeal) == RequestJson::kNotAnObject) {
    return JobText::kNotAnObject;
  }
  // Known now, before anything is encrypted: a result no Java string could
  // hold is refused.
  if (!SealedTextFits(out->Size(), kMaxSealedText)) return JobText::kTooLong;
  return JobText::kWritten;
}

void SealJobText(ResultText* out, size_t length, const unsigned char* key) {
  out->SetSize(*SealedTextLength(length));  // the road left room (jsoncpp's text too)
  SealInPlace(reinterpret_cast<uint8_t*>(out->Data()), length, key);
}

}  // namespace vandrel
