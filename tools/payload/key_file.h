// The key: the first 16 bytes of the key text, from --key-file or
// $VANDREL_KEY.
#ifndef VANDREL_TOOLS_PAYLOAD_KEY_FILE_H
#define VANDREL_TOOLS_PAYLOAD_KEY_FILE_H

#include <cstddef>
#include <string>

#include "options.h"

namespace payload {

constexpr size_t kKeySize = 16;
// A key text is short (the library's random ones are 16 or 26 characters);
// a longer key file is the wrong file, /dev/zero or a capture, not a key.
constexpr size_t kMaxKeyFileBytes = 4096;

// The 16 key bytes, or a Failure. The key file and the text are never both
// standard input (one would eat the other), the key file is read no further
// than kMaxKeyFileBytes, and a key file that other users may read gets a
// warning on standard error.
std::string LoadKey(const Options& options);

}  // namespace payload

#endif  // VANDREL_TOOLS_PAYLOAD_KEY_FILE_H
