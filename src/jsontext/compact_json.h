// The compact JSON text of a Json::Value, byte for byte what jsoncpp 1.9.5's
// StreamWriterBuilder writes with indentation "", commentStyle "None" and
// emitUTF8 off (ToolKit::ToJsonString): no whitespace, members in the map's
// order (byte order of the keys, a key before the longer keys it begins),
// strings quoted as json_quote.h says, numbers as json_number.h says, no
// comments. An array's missing elements are written as null, as jsoncpp
// writes them.
//
// It walks the value with a stack of its own, not the machine's, so a value
// nested however deep costs no more machine stack than a flat one.
#ifndef VANDREL_JSONTEXT_COMPACT_JSON_H
#define VANDREL_JSONTEXT_COMPACT_JSON_H

#include <json/json.h>

#include <string>

#include "jsontext/text_buffer.h"

namespace vandrel {

// Appends the value's text to the buffer.
void AppendCompactJson(const Json::Value& value, TextBuffer* out);

// The value's text.
std::string CompactJson(const Json::Value& value);

}  // namespace vandrel

#endif  // VANDREL_JSONTEXT_COMPACT_JSON_H
