// ToolKit's first reader: strict JSON text read into exactly the Json::Value
// that jsoncpp 1.9.5's lenient reader (ToolKit's settings) builds of it, with
// a stack of its own instead of the machine's.
//
// What it reads: one value of RFC 8259 form with nothing but whitespace
// around it. Of that it builds what jsoncpp builds: integers as Int when
// they fit Int64 and as UInt when only UInt64 holds them, every other
// number as the real jsoncpp reads (json_number.h); strings with their
// escapes decoded as jsoncpp decodes them (json_unescape.h) and every other
// byte as it stands (controls, ill-formed UTF-8); the later of equal keys;
// and on every value the offsets jsoncpp's reader sets (Value::
// getOffsetStart, getOffsetLimit: a container from its bracket to past its
// closing one, a scalar from its first byte to past its last).
//
// What it leaves to jsoncpp: everything else, which jsoncpp's reader defines
// (comments, trailing commas, a byte order mark, text after the value, a
// text that breaks off or holds no value, leading zeros, "1.", "-", a number
// that overflows or that json_number.h cannot read with certainty, a bad
// escape, a zero byte outside a string, a string of 2^30 bytes or more).
//
// The grammar is the strict walk's (strict_json_walk.h), which the request
// writer shares; this reader is its tree-building handler.
//
// Nesting: an explicit stack bounded by jsoncpp's limit of 1000 levels, and
// the value built in place, so a text nested 1000 deep costs no more machine
// stack than a flat one.
#ifndef VANDREL_JSONTEXT_STRICT_JSON_READER_H
#define VANDREL_JSONTEXT_STRICT_JSON_READER_H

#include <json/json.h>

#include <string_view>

namespace vandrel {

enum class StrictJson {
  // *value holds what jsoncpp's reader builds of the text.
  kRead,
  // Strict up to a value nested inside 1000 containers: jsoncpp's reader
  // throws its "Exceeded stackLimit in readValue()." there. *value is null.
  kTooDeep,
  // For jsoncpp's reader to read. *value is null.
  kLeftToJsoncpp,
};

// Reads `text` into *value, which must be null. Throws std::bad_alloc when
// memory runs out, *value left null. What it built before any result but
// kRead is dismantled without recursion (json_tree.h).
StrictJson ReadStrictJson(std::string_view text, Json::Value* value);

}  // namespace vandrel

#endif  // VANDREL_JSONTEXT_STRICT_JSON_READER_H
