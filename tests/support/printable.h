// Bytes shown readably in a failure message.
#ifndef VANDREL_TESTS_JSONTEXT_PRINTABLE_H
#define VANDREL_TESTS_JSONTEXT_PRINTABLE_H

#include <cstddef>
#include <string>

namespace vandrel::test_support {

// Printable ASCII as it is, everything else as \xNN, cut after `limit`
// bytes.
inline std::string Printable(const std::string& bytes, size_t limit = 400) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string shown;
  for (size_t i = 0; i < bytes.size() && i < limit; ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      shown += static_cast<char>(c);
    } else {
      shown += "\\x";
      shown += kHex[c >> 4];
      shown += kHex[c & 0xF];
    }
  }
  if (bytes.size() > limit) shown += "...(" + std::to_string(bytes.size()) + " bytes)";
  return shown;
}

}  // namespace vandrel::test_support

#endif  // VANDREL_TESTS_JSONTEXT_PRINTABLE_H
