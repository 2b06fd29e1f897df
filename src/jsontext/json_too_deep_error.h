// What ToolKit::ToJsonObject throws when the calling thread's stack has too
// little room left for the nesting of the text (json_stack.h): a
// Json::RuntimeError, like the reader's own refusal of more than 1000
// levels, whose message says the text nests too deeply for this thread, how
// deep, and the stack it needs and has. Part of the exported interface
// (host/tool_kit.h includes it).
#ifndef VANDREL_JSONTEXT_JSON_TOO_DEEP_ERROR_H
#define VANDREL_JSONTEXT_JSON_TOO_DEEP_ERROR_H

#include <json/json.h>

#include <string>

#include "vandrel_export.h"

class VANDREL_API JsonTooDeepError : public Json::RuntimeError {
 public:
  explicit JsonTooDeepError(const std::string& message);
  ~JsonTooDeepError() noexcept override;
};

#endif  // VANDREL_JSONTEXT_JSON_TOO_DEEP_ERROR_H
