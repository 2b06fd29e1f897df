#include <android/log.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "row_name.h"

namespace {

// Points fd 2 at a temporary file for the fixture's lifetime; Text() is what
// was written to it so far.
class StderrCapture : public testing::Test {
 protected:
  void SetUp() override {
    // Text still buffered in stderr would otherwise reach fd 2 after the switch and be taken for
    // logged output.
    std::fflush(stderr);
    file_ = std::tmpfile();
    ASSERT_NE(file_, nullptr);
    // The duplicate keeps the original destination open, because dup2 closes what fd 2 referred
    // to.
    saved_ = ::dup(STDERR_FILENO);
    ASSERT_GE(saved_, 0);
    ASSERT_GE(::dup2(::fileno(file_), STDERR_FILENO), 0);
  }

  // Runs even when an ASSERT in SetUp failed, so both members are compared with their initial
  // values first.
  void TearDown() override {
    if (saved_ >= 0) {
      ::dup2(saved_, STDERR_FILENO);
      ::close(saved_);
    }
    if (file_ != nullptr) std::fclose(file_);
  }

  std::string Text() {
    std::string text;
    // After dup2, fd 2 and file_ share one file offset. Seeking to the end gives the size and
    // leaves the offset where the next write belongs; pread does not move it.
    const off_t end = ::lseek(::fileno(file_), 0, SEEK_END);
    text.resize(static_cast<size_t>(end));
    if (end > 0) {
      const ssize_t got = ::pread(::fileno(file_), &text[0], text.size(), 0);
      text.resize(got > 0 ? static_cast<size_t>(got) : 0);
    }
    return text;
  }

 private:
  std::FILE* file_ = nullptr;
  int saved_ = -1;
};

struct PriorityCase {
  const char* name;
  int priority;
  const char* line;
};

class AndroidLogPriorityTest : public StderrCapture,
                               public vandrel::test_support::RowParam<PriorityCase> {};

TEST_P(AndroidLogPriorityTest, WritesLetterTagAndTextAsOneLine) {
  const PriorityCase& c = GetParam();
  const int result = __android_log_print(c.priority, "vandrel_jni", "Logger clz is null");
  const std::string expected = c.line;
  EXPECT_EQ(Text(), expected);
  // The result counts the whole line, prefix and newline included: 2 + 11 + 2 + 18 + 1 = 34 here.
  EXPECT_EQ(result, static_cast<int>(expected.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Priorities, AndroidLogPriorityTest,
    testing::Values(
        PriorityCase{"Verbose", ANDROID_LOG_VERBOSE, "V/vandrel_jni: Logger clz is null\n"},
        PriorityCase{"Debug", ANDROID_LOG_DEBUG, "D/vandrel_jni: Logger clz is null\n"},
        PriorityCase{"Info", ANDROID_LOG_INFO, "I/vandrel_jni: Logger clz is null\n"},
        PriorityCase{"Warn", ANDROID_LOG_WARN, "W/vandrel_jni: Logger clz is null\n"},
        PriorityCase{"Error", ANDROID_LOG_ERROR, "E/vandrel_jni: Logger clz is null\n"},
        PriorityCase{"Fatal", ANDROID_LOG_FATAL, "F/vandrel_jni: Logger clz is null\n"}),
    vandrel::test_support::RowName());

using AndroidLogTest = StderrCapture;

TEST_F(AndroidLogTest, FormatsArgumentsLikePrintf) {
  __android_log_print(ANDROID_LOG_INFO, "tag", "%s=%d %%", "count", -12);
  EXPECT_EQ(Text(), "I/tag: count=-12 %\n");
}

TEST_F(AndroidLogTest, EmptyTextStillEndsTheLine) {
  __android_log_print(ANDROID_LOG_ERROR, "tag", "%s", "");
  EXPECT_EQ(Text(), "E/tag: \n");
}

TEST_F(AndroidLogTest, LongTextIsWrittenWhole) {
  const std::string text(20000, 'x');
  __android_log_print(ANDROID_LOG_WARN, "tag", "%s", text.c_str());
  EXPECT_EQ(Text(), "W/tag: " + text + "\n");
}

TEST_F(AndroidLogTest, LinesFromManyThreadsNeverInterleave) {
  constexpr int kThreads = 8;
  constexpr int kLines = 200;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      // One letter per thread, 'a' for thread 0 up to 'h' for thread 7, makes a fragment of
      // another thread's line visible.
      const std::string body(300, static_cast<char>('a' + t));
      for (int i = 0; i < kLines; ++i) {
        __android_log_print(ANDROID_LOG_DEBUG, "tag", "%d:%d:%s", t, i, body.c_str());
      }
    });
  }
  for (std::thread& thread : threads) thread.join();

  std::set<std::string> expected;
  for (int t = 0; t < kThreads; ++t) {
    for (int i = 0; i < kLines; ++i) {
      // No newline here, since getline strips it from the lines read back.
      expected.insert("D/tag: " + std::to_string(t) + ":" + std::to_string(i) + ":" +
                      std::string(300, static_cast<char>('a' + t)));
    }
  }
  std::istringstream lines(Text());
  std::set<std::string> seen;
  for (std::string line; std::getline(lines, line);) {
    EXPECT_EQ(expected.count(line), 1u) << "torn or foreign line: " << line.substr(0, 40);
    seen.insert(line);
  }
  // The loop catches torn lines; this also catches lost ones among the 8 * 200 = 1600.
  EXPECT_EQ(seen, expected);
}

}  // namespace
