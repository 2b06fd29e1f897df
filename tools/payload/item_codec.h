// Sealing and opening one item: a text, a sealed text or an envelope. The
// one-payload mode runs it once; lines mode once per line, one codec per
// thread.
#ifndef VANDREL_TOOLS_PAYLOAD_ITEM_CODEC_H
#define VANDREL_TOOLS_PAYLOAD_ITEM_CODEC_H

#include <json/json.h>

#include <cstddef>
#include <memory>
#include <string>

#include "status.h"

namespace payload {

// kOk, or the status and reason of a failure. kIoError means out of memory,
// which ends a run instead of failing one item.
struct ItemResult {
  Status status = kOk;
  std::string reason;
  bool ok() const { return status == kOk; }
};

class ItemCodec {
 public:
  // `key` holds the 16 key bytes.
  ItemCodec(const std::string& key, bool envelope);

  // Seals text[0, size) and appends the sealed text, or its envelope, with
  // no line break. text[size] must be writable: it becomes the zero byte
  // that the library reads the text up to.
  ItemResult Seal(char* text, size_t size, std::string* out) const;

  // Opens item[0, size), a bare sealed text (blanks around it ignored) or an
  // envelope, and appends the opened bytes. item[size] must be writable.
  ItemResult Open(char* item, size_t size, std::string* out);
  // Open for one line of lines mode: an opened text that holds a line break
  // is refused. `holds_zero` says whether the line holds a zero byte (the
  // caller's search for its end stops at one too, which spares a pass).
  ItemResult OpenLine(char* line, size_t size, bool holds_zero, std::string* out);

 private:
  ItemResult OpenItem(char* item, size_t size, bool may_hold_zero, bool one_line, std::string* out);
  // hex[size] is a zero byte; unless `may_hold_zero`, there is none before.
  ItemResult OpenHex(const char* hex, size_t size, bool may_hold_zero, bool one_line,
                     std::string* out) const;
  ItemResult EnvelopePayload(const char* begin, const char* end, std::string* hex);

  std::string key_;  // the 16 key bytes and, as AesUtils reads a key text, a zero byte
  bool envelope_;
  std::unique_ptr<Json::CharReader> reader_;  // made at the first envelope
};

// The first error of jsoncpp's report on one line: "Line 1, Column 7:
// Missing ...".
std::string FirstError(const std::string& report);

}  // namespace payload

#endif  // VANDREL_TOOLS_PAYLOAD_ITEM_CODEC_H
