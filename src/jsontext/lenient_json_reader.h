// ToolKit's jsoncpp path: jsoncpp's lenient reader with ToolKit's settings
// (CharReaderBuilder's defaults, comments not collected), which defines
// what ToolKit::ToJsonObject makes of any text, behind the stack check
// (json_stack.h), since it recurses once per level. ToJsonObject takes the
// strict reader first (strict_json_reader.h) and this for the rest.
#ifndef VANDREL_JSONTEXT_LENIENT_JSON_READER_H
#define VANDREL_JSONTEXT_LENIENT_JSON_READER_H

#include <json/json.h>

#include <string_view>

namespace vandrel {

// What ToolKit::ToJsonObject documents, read by jsoncpp. Throws
// JsonTooDeepError when the stack this thread has left cannot hold the
// levels the text nests, and jsoncpp's own Json::RuntimeError past 1000
// levels (what it read up to there dismantled without recursion).
Json::Value ReadLenientJson(std::string_view text);

}  // namespace vandrel

#endif  // VANDREL_JSONTEXT_LENIENT_JSON_READER_H
