// ToolKit's strict reader against jsoncpp's lenient reader, from any bytes:
// where the strict reader reads, jsoncpp reads the same value (types,
// scalars, members, offsets) and writes the same bytes of it; where it says
// too deep, jsoncpp throws its stackLimit error. What jsoncpp writes is
// strict JSON, so the strict reader must take that text in turn, with
// jsoncpp's value of it.
#include <json/json.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz_check.h"
#include "host/tool_kit.h"
#include "jsontext/json_tree.h"
#include "jsontext/jsoncpp_limits.h"
#include "jsontext/lenient_json_reader.h"
#include "jsontext/strict_json_reader.h"
#include "same_json.h"

namespace {

enum class Jsoncpp { kRead, kStackLimit, kOtherError };

Jsoncpp ReadByJsoncpp(const std::string& text, Json::Value* value) {
  try {
    *value = vandrel::ReadLenientJson(text);
  } catch (const Json::RuntimeError& error) {
    return std::strcmp(error.what(), vandrel::jsoncpp::kTooDeepMessage) == 0 ? Jsoncpp::kStackLimit
                                                                             : Jsoncpp::kOtherError;
  }
  return Jsoncpp::kRead;
}

// The strict reader's result on the text, held to jsoncpp's.
vandrel::StrictJson CheckAgainstJsoncpp(const std::string& text, Json::Value* jsoncpp_value,
                                        Jsoncpp* jsoncpp) {
  Json::Value strict;
  const vandrel::StrictJson result = vandrel::ReadStrictJson(text, &strict);
  *jsoncpp = ReadByJsoncpp(text, jsoncpp_value);
  if (result == vandrel::StrictJson::kRead) {
    FUZZ_CHECK(*jsoncpp == Jsoncpp::kRead, "the strict reader reads only what jsoncpp reads");
    const std::string difference = vandrel::test_support::JsonDifference(strict, *jsoncpp_value);
    if (!difference.empty()) std::fprintf(stderr, "%s\n", difference.c_str());
    FUZZ_CHECK(difference.empty(), "the same value node by node, offsets included");
    FUZZ_CHECK(strict == *jsoncpp_value, "equal as jsoncpp compares");
    FUZZ_CHECK(ToolKit::ToJsonString(strict) == ToolKit::ToJsonString(*jsoncpp_value),
               "written the same");
  } else {
    FUZZ_CHECK(strict.isNull(), "nothing is left of a read not taken");
    if (result == vandrel::StrictJson::kTooDeep) {
      FUZZ_CHECK(*jsoncpp == Jsoncpp::kStackLimit,
                 "too deep only where jsoncpp throws its stackLimit error");
    }
  }
  vandrel::DismantleJson(strict);
  return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  Json::Value read;
  Jsoncpp jsoncpp = Jsoncpp::kOtherError;
  CheckAgainstJsoncpp(text, &read, &jsoncpp);
  if (jsoncpp != Jsoncpp::kRead) return 0;

  const std::string written = ToolKit::ToJsonString(read);
  vandrel::DismantleJson(read);
  Json::Value again;
  const vandrel::StrictJson result = CheckAgainstJsoncpp(written, &again, &jsoncpp);
  FUZZ_CHECK(result == vandrel::StrictJson::kRead,
             "the strict reader takes the strict JSON jsoncpp wrote");
  vandrel::DismantleJson(again);
  return 0;
}
