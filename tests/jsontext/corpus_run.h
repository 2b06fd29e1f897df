// What the corpus tests share: how many documents they run and from which
// seed, and a failure count that shows only the first few in full.
//
// VANDREL_CORPUS_DOCUMENTS documents (120,000; under valgrind 10,000, since
// memcheck is there for memory errors, not for more documents) from the seed
// VANDREL_CORPUS_SEED.
#ifndef VANDREL_TESTS_JSONTEXT_CORPUS_RUN_H
#define VANDREL_TESTS_JSONTEXT_CORPUS_RUN_H

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "under_valgrind.h"

namespace vandrel::test_support {

inline uint64_t NumberFromEnvironment(const char* name, uint64_t fallback) {
  const char* text = std::getenv(name);
  return text != nullptr && *text != '\0' ? std::strtoull(text, nullptr, 10) : fallback;
}

inline size_t CorpusDocuments() {
  return static_cast<size_t>(
      NumberFromEnvironment("VANDREL_CORPUS_DOCUMENTS", UnderValgrind() ? 10000 : 120000));
}

inline uint64_t CorpusSeed() { return NumberFromEnvironment("VANDREL_CORPUS_SEED", 20250610); }

// The first few failures in full; the count of all.
class Failures {
 public:
  void Add(const std::string& what) {
    if (++count_ <= 5) ADD_FAILURE() << what;
  }
  size_t count() const { return count_; }

 private:
  size_t count_ = 0;
};

}  // namespace vandrel::test_support

#endif  // VANDREL_TESTS_JSONTEXT_CORPUS_RUN_H
