// Helpers shared by the AES and payload cipher tests: hex texts (from
// tests/support), and the back ends to run.
#ifndef VANDREL_TESTS_CRYPTO_AES_TEST_SUPPORT_H
#define VANDREL_TESTS_CRYPTO_AES_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "crypto/aes_core.h"
#include "hex_bytes.h"
#include "row_name.h"

namespace vandrel::aes::testing {

using test_support::Bytes;
using test_support::FromHex;
using test_support::ToHex;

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
