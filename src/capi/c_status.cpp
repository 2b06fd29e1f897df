// vandrel_status_text and vandrel_free.
#include <cstdlib>

#include "capi/vandrel.h"

extern "C" const char* vandrel_status_text(int status) {
  // clang-format off
  switch (status) {
    case VANDREL_OK: return "ok";
    case VANDREL_BAD_ARGUMENT: return "bad argument";
    case VANDREL_BAD_KEY: return "bad key";
    case VANDREL_NOT_AN_OBJECT: return "not a JSON object";
    case VANDREL_TOO_DEEP: return "nested too deeply";
    case VANDREL_TOO_LARGE: return "too large";
    case VANDREL_OUT_OF_MEMORY: return "out of memory";
    case VANDREL_BAD_SEALED_TEXT: return "bad sealed text";
    case VANDREL_BAD_ENVELOPE: return "bad response envelope";
    case VANDREL_FAILED: return "failed";
  }
  // clang-format on
  return "unknown status";
}

extern "C" void vandrel_free(void* result) { std::free(result); }
