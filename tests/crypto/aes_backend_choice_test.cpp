// A VANDREL_AES_BACKEND that names no back end of this build and CPU: the
// automatic choice is taken and said once, on the system log (standard error
// in a host build), naming the back end chosen. Run by ctest with the
// variable set, in a process of its own: the choice is made once.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "crypto/aes.h"
#include "crypto/aes_core.h"

namespace {

// What the calls write to standard error, captured through a file.
template <typename Calls>
std::string StandardErrorOf(Calls calls) {
  char path[] = "/tmp/vandrel-backend-XXXXXX";
  const int file = mkstemp(path);
  EXPECT_GE(file, 0);
  std::fflush(stderr);
  const int saved = dup(2);
  dup2(file, 2);
  calls();
  std::fflush(stderr);
  dup2(saved, 2);
  close(saved);
  close(file);
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  std::remove(path);
  return text.str();
}

TEST(AesBackendChoiceTest, AnUnusableNameIsSaidOnceAndTheAutomaticChoiceTaken) {
  const char* wanted = std::getenv("VANDREL_AES_BACKEND");
  ASSERT_NE(wanted, nullptr) << "ctest sets VANDREL_AES_BACKEND for this test";
  ASSERT_EQ(vandrel::aes::FindBackend(wanted), nullptr) << wanted << " is usable here";

  std::string first;
  std::string second;
  const std::string said = StandardErrorOf([&] {
    first = AES_backend_name();
    second = AES_backend_name();
  });

  EXPECT_EQ(first, second);
  EXPECT_NE(vandrel::aes::FindBackend(first.c_str()), nullptr);
  const std::string line = std::string("W/vandrel_jni: VANDREL_AES_BACKEND=") + wanted +
                           " is not a back end of this build and CPU (";
  EXPECT_EQ(said.rfind(line, 0), 0u) << said;
  EXPECT_NE(said.find("or auto); using " + first + "\n"), std::string::npos) << said;
  EXPECT_EQ(said.find('\n'), said.size() - 1) << "one line only:\n" << said;
}

}  // namespace
