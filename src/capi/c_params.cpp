// vandrel_set_param, vandrel_get_param and vandrel_get_common: setParam's,
// getParam's and getComm's roads (common/common_params.h).
#include <string>

#include "capi/c_call.h"
#include "capi/vandrel.h"
#include "common/common_params.h"
#include "jsontext/text_buffer.h"

using namespace vandrel::capi;  // NOLINT: the C functions' own helpers

extern "C" int vandrel_set_param(const char* name, size_t name_len, const char* value,
                                 size_t value_len) {
  return Fenced([&]() -> int {
    if (!Readable(name, name_len) || !Readable(value, value_len)) return VANDREL_BAD_ARGUMENT;
    if (TooLarge(name_len) || TooLarge(value_len)) return VANDREL_TOO_LARGE;
    vandrel::SetCommonParam(std::string(name, name_len), std::string(value, value_len));
    return VANDREL_OK;
  });
}

extern "C" int vandrel_get_param(const char* name, size_t name_len, char** value,
                                 size_t* value_len) {
  return Fenced([&]() -> int {
    if (!ClearResult(value, value_len)) return VANDREL_BAD_ARGUMENT;
    if (!Readable(name, name_len)) return VANDREL_BAD_ARGUMENT;
    if (TooLarge(name_len)) return VANDREL_TOO_LARGE;
    const std::string text = vandrel::CommonParamText(std::string(name, name_len));
    return HandedCopy(text.data(), text.size(), value, value_len);
  });
}

extern "C" int vandrel_get_common(char** json, size_t* json_len) {
  return Fenced([&]() -> int {
    if (!ClearResult(json, json_len)) return VANDREL_BAD_ARGUMENT;
    vandrel::TextBuffer text;
    vandrel::AppendCommonJson(&text);  // ends with a zero byte
    return HandedCopy(text.data(), text.size() - 1, json, json_len);
  });
}
