// A JSON string's bytes as jsoncpp 1.9.5's reader decodes them: bytes other
// than the backslash stand as they are (controls and ill-formed UTF-8
// included), \" \\ \/ \b \f \n \r \t are their characters, \uXXXX (either
// case) is the UTF-8 of its code point. A high surrogate escape must be
// followed by a second \uXXXX, and the two make 0x10000 + (ten bits of the
// first << 10) + ten bits of the second, whatever the second is; a low
// surrogate alone is written as its three bytes.
#ifndef VANDREL_JSONTEXT_JSON_UNESCAPE_H
#define VANDREL_JSONTEXT_JSON_UNESCAPE_H

#include <cstddef>

#include "jsontext/text_buffer.h"

namespace vandrel {

// Decodes the escape at p (a backslash; end bounds the text) into `bytes`
// (room for 4), sets *count, and returns the position after it; nullptr
// where jsoncpp's reader fails on it.
const char* DecodeJsonEscape(const char* p, const char* end, char* bytes, size_t* count);

// Decodes from p, inside a string, to its closing quote, appending the
// bytes to `decoded`; *escaped is set when there was an escape. Returns the
// position after the closing quote; nullptr where jsoncpp's reader fails
// (a bad escape) or no quote closes the string before `end`.
const char* DecodeJsonString(const char* p, const char* end, TextBuffer* decoded, bool* escaped);

}  // namespace vandrel

#endif  // VANDREL_JSONTEXT_JSON_UNESCAPE_H
