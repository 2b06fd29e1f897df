// open --pretty: a JSON text indented for reading.
#ifndef VANDREL_TOOLS_PAYLOAD_PRETTY_JSON_H
#define VANDREL_TOOLS_PAYLOAD_PRETTY_JSON_H

#include <cstddef>
#include <string>

#include "jsontext/jsoncpp_limits.h"

namespace payload {

// Deeper than this, an indented text grows with the square of its depth
// (each line is indented by its depth), so it is left compact. The same as
// the library's JSON reader takes, counted as the strict walk's
// DepthRule::kContainers counts: a container opened inside this many is
// too deep, even an empty one; a scalar there is not.
constexpr size_t kMaxPrettyDepth = vandrel::jsoncpp::kMaxDepth;

enum class PrettyResult { kDone, kNotJson, kTooDeep };

// Writes the JSON text text[0, size) to *out indented by two spaces a level,
// one member or element a line, members in the order of the text, numbers
// and escapes of ASCII characters as written, and escapes of other
// characters decoded to UTF-8, except those of C1 controls (U+0080 to
// U+009F), which no terminal shows, and of surrogates that are not half of a
// pair, which are not characters. No line break after the last line.
//
// kNotJson (RFC 8259 strictly: one value, UTF-8, no comments or trailing
// commas) and kTooDeep leave *out in an unspecified state. The grammar is
// the library's strict walk (jsontext/strict_json_walk.h), which does not
// recurse: the depth lives in a vector, not on the stack.
PrettyResult PrettyJson(const char* text, size_t size, std::string* out);

}  // namespace payload

#endif  // VANDREL_TOOLS_PAYLOAD_PRETTY_JSON_H
