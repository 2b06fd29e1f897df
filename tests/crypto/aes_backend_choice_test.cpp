// A VANDREL_AES_BACKEND that names no back end of this build and CPU: the
// automatic choice is taken and said once, on the system log (standard error
// in a host build), naming the back end chosen. Run by ctest with the
// variable set, in a process of its own: the choice is made once. And which
// back ends each kind of target offers at all.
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

// Android's arm64-v8a (NEON), x86 and x86_64 (SSSE3) always have vperm's
// shuffles, and so has armeabi-v7a code compiled for NEON throughout: there
// vperm is offered on every CPU and the portable back end never. Elsewhere
// the portable back end is the last resort. VANDREL_TEST_ANDROID comes from
// the test's build, the rest from the compiler.
#if defined(VANDREL_TEST_ANDROID)
constexpr bool kAndroid = true;
#else
constexpr bool kAndroid = false;
#endif
#if defined(__aarch64__)
constexpr const char* kArch = "aarch64";
#elif defined(__x86_64__)
constexpr const char* kArch = "x86_64";
#elif defined(__i386__)
constexpr const char* kArch = "i386";
#elif defined(__arm__) && defined(__ARM_NEON)
constexpr const char* kArch = "arm with NEON";
#elif defined(__arm__)
constexpr const char* kArch = "arm";
#else
constexpr const char* kArch = "other";
#endif

struct TargetRow {
  const char* name;
  bool android;
  const char* arch;
  bool portable_offered;
};

constexpr TargetRow kTargets[] = {
    {"Android arm64-v8a", true, "aarch64", false},
    {"Android x86_64", true, "x86_64", false},
    {"Android x86", true, "i386", false},
    {"Android armeabi-v7a with NEON", true, "arm with NEON", false},
    {"Android armeabi-v7a without NEON", true, "arm", true},
    {"Linux aarch64", false, "aarch64", true},
    {"Linux x86_64", false, "x86_64", true},
    {"Linux i386", false, "i386", true},
    {"Linux arm with NEON", false, "arm with NEON", true},
    {"Linux arm", false, "arm", true},
};

TEST(AesBackendChoiceTest, PortableIsOfferedOnlyWhereTheBaselineLacksVpermShuffles) {
  const TargetRow* row = nullptr;
  for (const TargetRow& target : kTargets) {
    if (target.android == kAndroid && std::string(target.arch) == kArch) row = &target;
  }
  ASSERT_NE(row, nullptr) << "no row for this target: " << kArch;
  SCOPED_TRACE(row->name);
  EXPECT_EQ(vandrel::aes::FindBackend("portable") != nullptr, row->portable_offered);
  if (!row->portable_offered) {
    EXPECT_NE(vandrel::aes::FindBackend("vperm"), nullptr);
  }
}

}  // namespace
