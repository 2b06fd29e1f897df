// The owner of a text the payload cipher returns (AesUtils::Encrypt and
// Decrypt give malloc'd blocks), freed with free() on every path.
#ifndef VANDREL_COMMON_HEAP_TEXT_H
#define VANDREL_COMMON_HEAP_TEXT_H

#include <cstdlib>
#include <memory>

namespace vandrel {

struct FreeText {
  void operator()(char* text) const { std::free(text); }
};
using HeapText = std::unique_ptr<char, FreeText>;

}  // namespace vandrel

#endif  // VANDREL_COMMON_HEAP_TEXT_H
