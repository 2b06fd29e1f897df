#include "jsontext/lenient_json_reader.h"

#include <memory>

#include "jsontext/json_stack.h"
#include "jsontext/json_tree.h"

namespace vandrel {
namespace {

Json::CharReaderBuilder LenientReaderBuilder() {
  Json::CharReaderBuilder builder;  // comments, trailing commas, any root
  builder["collectComments"] = false;
  return builder;
}

}  // namespace

// Each thread keeps one reader: making one costs about as much as reading a
// small request. It keeps nothing of one call for the next.
Json::Value ReadLenientJson(std::string_view text) {
  RequireStackToRead(text);  // the reader recurses once per level
  static const Json::CharReaderBuilder builder = LenientReaderBuilder();
  thread_local std::unique_ptr<Json::CharReader> reader;
  if (!reader) reader.reset(builder.newCharReader());
  Json::Value result;
  try {
    // A failed read keeps what it built so far; its messages are not wanted.
    reader->parse(text.data(), text.data() + text.size(), &result, nullptr);
  } catch (...) {
    reader.reset();         // stopped half-way (too deep): the next read starts afresh
    DismantleJson(result);  // up to 1000 levels read before the refusal
    throw;
  }
  return result;
}

}  // namespace vandrel
