// Helpers shared by the AES and payload cipher tests: hex texts, and the
// back ends to run.
#ifndef VANDREL_TESTS_CRYPTO_AES_TEST_SUPPORT_H
#define VANDREL_TESTS_CRYPTO_AES_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "crypto/aes_core.h"
#include "row_name.h"

namespace vandrel::aes::testing {

using Bytes = std::vector<uint8_t>;

inline Bytes FromHex(const std::string& hex) {
  Bytes out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    out.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  }
  return out;
}

inline std::string ToHex(const uint8_t* data, std::size_t size) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (std::size_t i = 0; i < size; ++i) {
    out.push_back(kDigits[data[i] >> 4]);
    out.push_back(kDigits[data[i] & 15]);
  }
  return out;
}

inline std::string ToHex(const Bytes& data) { return ToHex(data.data(), data.size()); }

// The bytes of a std::string (a sealed or opened payload) as lower-case hex.
inline std::string ToHex(const std::string& data) {
  return ToHex(reinterpret_cast<const uint8_t*>(data.data()), data.size());
}

// Names of every back end this build and CPU can run, for
// INSTANTIATE_TEST_SUITE_P (with test_support::RowName naming the tests).
inline std::vector<std::string> UsableBackendNames() {
  std::vector<std::string> names;
  for (const Backend* b : UsableBackends()) names.emplace_back(b->name);
  return names;
}

// A fixture whose parameter names the back end under test.
class BackendTest : public ::testing::TestWithParam<std::string> {
 protected:
  const Backend& backend() const {
    const Backend* b = FindBackend(GetParam().c_str());
    EXPECT_NE(b, nullptr) << GetParam();
    return b != nullptr ? *b : PortableBackend();
  }
};

}  // namespace vandrel::aes::testing

#endif  // VANDREL_TESTS_CRYPTO_AES_TEST_SUPPORT_H
