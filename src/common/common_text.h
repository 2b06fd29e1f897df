// The compact JSON text of the common map, written straight from the map
// under its mutex: no copy of it (CommMap::Snapshot is a deep copy, most of
// what attaching the map to a request cost) and no recursion, however deep
// native code nested a member.
//
// Nothing is kept between calls: native code may change the map through its
// Json::Value interface at any time (under CommMap::Mutex()), and no change
// passes through anything that could tell a kept text it is stale. Writing
// the sixteen members costs less than copying them did.
#ifndef VANDREL_COMMON_COMMON_TEXT_H
#define VANDREL_COMMON_COMMON_TEXT_H

#include "jsontext/text_buffer.h"

namespace vandrel {

// Appends the map's text as it is now: the bytes ToolKit::ToJsonString
// writes of CommMap::Snapshot() ("null" before any member access). Throws
// std::bad_alloc, leaving the map as it was.
void AppendCommonText(TextBuffer* out);

}  // namespace vandrel

#endif  // VANDREL_COMMON_COMMON_TEXT_H
