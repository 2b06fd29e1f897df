// Which AES back end the cross-built tests run on: scripts/cross-arm64.sh
// runs them once with the detected back end and once with the portable one
// forced, and names the one it means in VANDREL_EXPECT_AES_BACKEND.
#include <gtest/gtest.h>

#include <cstdlib>

#include "crypto/aes_core.h"

TEST(CrossAesBackend, IsTheOneThisRunMeans) {
  const char* active = vandrel::aes::ActiveBackendName();
  const char* expected = std::getenv("VANDREL_EXPECT_AES_BACKEND");
  if (expected == nullptr)
    GTEST_SKIP() << "VANDREL_EXPECT_AES_BACKEND is not set; active: " << active;
  EXPECT_STREQ(expected, active);
}
