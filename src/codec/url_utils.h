// URL percent-encoding of byte strings (the unreserved characters of RFC
// 3986 stay, a space becomes '+', every other byte %XX in upper case).
#ifndef VANDREL_CODEC_URL_UTILS_H
#define VANDREL_CODEC_URL_UTILS_H

#include <string>

#include "vandrel_export.h"

class VANDREL_API UrlUtils {
 public:
  static std::string UrlEncode(const std::string& text);
  // '+' becomes a space and "%hl" the byte 16*h + l (mod 256), each digit
  // read leniently ('A'-'Z' and 'a'-'z' are 10-35, others their code - 48).
  // A '%' with fewer than two characters after it is kept as it stands.
  static std::string UrlDecode(const std::string& text);
};

#endif  // VANDREL_CODEC_URL_UTILS_H
