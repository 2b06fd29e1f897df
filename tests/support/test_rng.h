// Random choices for the generated tests: std::mt19937_64 and no
// distributions, so a seed gives the same inputs on every platform.
#ifndef VANDREL_TESTS_JSONTEXT_TEST_RNG_H
#define VANDREL_TESTS_JSONTEXT_TEST_RNG_H

#include <cstddef>
#include <cstdint>
#include <random>

namespace vandrel::test_support {

class Rng {
 public:
  explicit Rng(uint64_t seed) : engine_(seed) {}
  uint64_t Bits() { return engine_(); }
  size_t Below(size_t n) { return n == 0 ? 0 : static_cast<size_t>(Bits() % n); }
  bool Percent(unsigned percent) { return Below(100) < percent; }

 private:
  std::mt19937_64 engine_;
};

}  // namespace vandrel::test_support

#endif  // VANDREL_TESTS_JSONTEXT_TEST_RNG_H
