// The compact JSON text of a request with the common map attached: what
// invokeJob seals and RequestKit::EncryptRequest2 puts in its envelope.
//
// The jsoncpp path (ToolKit::ToJsonObject of the text, a copy of the map set
// as its member "common", ToolKit::ToJsonString) defines the bytes and the
// errors. The compact request writer (jsontext/compact_request.h), the
// fast path, writes them for every text it is certain of, with the map's
// text written straight from the map (common_text.h): no Json::Value tree, no copy of the map, and
// no recursion, so a request nested 1000 levels costs no more machine stack than a flat one. What
// it leaves (text that needs the reader's leniency, a top level other than an object) takes the
// jsoncpp path.
#ifndef VANDREL_COMMON_REQUEST_JSON_H
#define VANDREL_COMMON_REQUEST_JSON_H

#include <string>
#include <string_view>

#include "jsontext/compact_request.h"
#include "jsontext/result_text.h"

namespace vandrel {

enum class RequestJson {
  kWritten,      // *out holds the text
  kNotAnObject,  // the top level cannot take "common": an array, a string, a number, a boolean
};

// Writes the text of `request` (standard UTF-8) with "common" set to the
// map as it is now into *out; on the fast path its buffer gets
// `capacity` of the text's size (see ResultCapacity).
//
// Throws what the jsoncpp path throws: the Json::RuntimeError of jsoncpp's
// reader for a request nested past 1000 levels ("Exceeded stackLimit in
// readValue()."; from the compact request writer without running jsoncpp), a
// JsonTooDeepError where the jsoncpp path is taken and this thread's stack
// cannot hold its read, std::bad_alloc when memory runs out.
RequestJson WriteRequestJson(std::string_view request, std::string* out,
                             ResultCapacity capacity = nullptr);
// The same, written where `out` says (the jsoncpp road's text is copied
// there, into the same room).
RequestJson WriteRequestJson(std::string_view request, ResultText* out,
                             ResultCapacity capacity = nullptr);

}  // namespace vandrel

#endif  // VANDREL_COMMON_REQUEST_JSON_H
