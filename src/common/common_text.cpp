/*
 * Writes the shared map into the caller's buffer in one locked pass.
 */
#include "common/common_text.h"

#include <mutex>

#include "common/comm_map.h"
#include "jsontext/compact_json.h"

namespace vandrel {

void AppendCommonText(TextBuffer* out) {
  CommMap& map = *CommMap::GetInstance();
  // Held to the end, so Init cannot swap members mid-text.
  const std::lock_guard<std::mutex> lock(CommMap::Mutex());
  AppendCompactJson(map, out);
}

}  // namespace vandrel
