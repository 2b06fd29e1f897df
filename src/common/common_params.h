// What setParam, getParam and getComm do with the common map, shared with
// the C interface (capi/), so that both see and change the same map alike.
#ifndef VANDREL_COMMON_COMMON_PARAMS_H
#define VANDREL_COMMON_COMMON_PARAMS_H

#include <string>

#include "jsontext/text_buffer.h"

namespace vandrel {

// Sets the member `key` to the string `value`, under the map's mutex;
// "device_id" also records, once, whether it is the collected Android ID
// (member "id_type", 1 or 0). Throws std::bad_alloc before the map is
// touched, when the value cannot be copied.
void SetCommonParam(const std::string& key, const std::string& value);

// The text form of the member `key`: a string's bytes, an integer's
// digits, "" for null or a missing key (which stays, as null).
std::string CommonParamText(const std::string& key);

// Appends {"common":<the map>} and a zero byte, the map's text written
// straight from it (common_text.h). Throws std::bad_alloc.
void AppendCommonJson(TextBuffer* out);

}  // namespace vandrel

#endif  // VANDREL_COMMON_COMMON_PARAMS_H
