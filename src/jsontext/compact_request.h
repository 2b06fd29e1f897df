// The compact request writer, invokeJob's fast path: from the text of a
// request and the compact text of "common" straight to the compact text of
// the request with "common" attached, in one pass and without a Json::Value
// tree.
//
// The jsoncpp path (jsoncpp's reader as ToolKit sets it up, value["common"]
// = ..., then jsoncpp's compact writer) defines the bytes. The writer writes
// only what it is certain of: an object of strict JSON (RFC 8259; raw control bytes and any
// other bytes inside strings are taken as jsoncpp takes them), with nothing
// but whitespace around it, or a text of only whitespace or only null (read
// as null, so {"common":...}). Members come in jsoncpp's order (byte order
// of the keys as read, a key before the longer keys it begins) with the
// later of equal keys kept, at every level; "common" stands where it sorts
// and replaces whatever "common" the request had; strings and numbers are
// written as jsoncpp writes what it read (json_quote.h, json_number.h).
//
// Everything else is left to the jsoncpp path, which defines the leniency:
// comments, trailing commas, a byte order mark, text after the value, a
// text that breaks off, a top level other than an object, numbers of a
// non-strict form (leading zeros, "1.", "-", "+1") or that overflow, bad
// escapes, a high surrogate escape without a second \u, a zero byte
// outside a string, a request over 256 MiB.
//
// The grammar is the strict walk's (strict_json_walk.h), which the strict
// reader shares; this writer is its handler that writes and lays out text.
//
// Nesting is followed with a stack of its own, bounded by jsoncpp's depth
// limit of 1000, so a deep request costs no more machine stack than a flat
// one.
//
// Each thread keeps its scratch between calls (text in input order, the
// members and objects found, the stacks) unless a call made a part of it
// larger than 4 MiB (request_layout.h says why so much), so a call
// allocates only its result, reserved once from the scratch's size, plus
// what the scratch still has to grow.
#ifndef VANDREL_JSONTEXT_COMPACT_REQUEST_H
#define VANDREL_JSONTEXT_COMPACT_REQUEST_H

#include <cstddef>
#include <string>
#include <string_view>

#include "jsontext/result_text.h"

namespace vandrel {

enum class CompactRequest {
  // `out` holds the text: byte for byte what the jsoncpp path writes.
  kWritten,
  // Strict JSON nests past 1000 levels: jsoncpp's reader throws its
  // "Exceeded stackLimit in readValue()" Json::RuntimeError on this text.
  kTooDeep,
  // For the jsoncpp path to decide; `out` is unspecified.
  kLeftToJsoncpp,
};

// The capacity to give the result for a text of at most `size` bytes (at
// least `size`): room a caller then fills in place after the text, as
// sealing it does, instead of copying it to a larger buffer.
using ResultCapacity = size_t (*)(size_t size);

// `common` is the compact text of the value to attach (as compact_json.h
// writes it). Throws std::bad_alloc when memory runs out.
CompactRequest WriteCompactRequest(std::string_view request, std::string_view common,
                                   std::string* out, ResultCapacity capacity = nullptr);
// The same, written where `out` says (result_text.h).
CompactRequest WriteCompactRequest(std::string_view request, std::string_view common,
                                   ResultText* out, ResultCapacity capacity = nullptr);

}  // namespace vandrel

#endif  // VANDREL_JSONTEXT_COMPACT_REQUEST_H
