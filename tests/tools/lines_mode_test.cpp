// The lines engine of vandrel-payload against a line splitter of its own
// and the library's AesUtils, with batches down to one byte, so that every
// line crosses range and batch boundaries, on one and on several threads,
// from a regular file and from a pipe that gives a few bytes at a time.
#include "lines_mode.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "crypto/aes_utils.h"
#include "line_reader.h"
#include "progress_line.h"
#include "row_name.h"
#include "status.h"

namespace payload {
namespace {

const std::string kKey = "0123456789abcdef";

// The lines of a text: split at LF, one CR before it dropped, no empty line
// after a final LF.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

std::string Sealed(const std::string& text) {
  char* sealed =
      AesUtils::Encrypt(text.c_str(), reinterpret_cast<const unsigned char*>(kKey.c_str()));
  std::string out = sealed;
  std::free(sealed);
  return out;
}

// A file that holds `content` and goes away with the test.
class TempFile {
 public:
  explicit TempFile(const std::string& content) {
    char name[] = "/tmp/lines_mode_test.XXXXXX";
    const int fd = mkstemp(name);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(write(fd, content.data(), content.size()), static_cast<ssize_t>(content.size()));
    close(fd);
    path_ = name;
  }
  ~TempFile() { unlink(path_.c_str()); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// A pipe whose other end a thread fills with the content, a few bytes at a
// time; the engine opens it as /dev/fd/N.
class TricklePipe {
 public:
  explicit TricklePipe(const std::string& content) {
    EXPECT_EQ(pipe(fds_), 0);
    writer_ = std::thread([this, content] {
      std::mt19937 random(7);
      for (size_t at = 0; at < content.size();) {
        const size_t count = std::min<size_t>(1 + random() % 300, content.size() - at);
        if (write(fds_[1], content.data() + at, count) != static_cast<ssize_t>(count)) break;
        at += count;
      }
      close(fds_[1]);
    });
  }
  ~TricklePipe() {
    writer_.join();
    close(fds_[0]);
  }
  std::string path() const { return "/dev/fd/" + std::to_string(fds_[0]); }

 private:
  int fds_[2] = {-1, -1};
  std::thread writer_;
};

struct RunResult {
  std::string output;
  LinesSummary summary;
  Failure failure{kOk, ""};  // what ended the run, if anything did
};

// The engine's output for the input at `path`; `after_open` runs once the
// inputs are open (and their sizes taken), before the first line is read.
RunResult RunOnPath(const LinesSettings& settings, const std::string& path,
                    const std::function<void()>& after_open = {}) {
  RunResult result;
  const int out = memfd_create("lines-out", 0);
  const InputFiles inputs({path});
  if (after_open) after_open();
  // The failed lines' reports go nowhere: the output has them too.
  const int null = open("/dev/null", O_WRONLY);
  ProgressLine progress(false, 0, null);
  try {
    result.summary = RunLines(settings, kKey, inputs, out, progress);
  } catch (const Failure& failure) {
    result.failure = failure;
  }
  close(null);
  result.output.assign(static_cast<size_t>(lseek(out, 0, SEEK_END)), '\0');
  EXPECT_EQ(pread(out, &result.output[0], result.output.size(), 0),
            static_cast<ssize_t>(result.output.size()));
  close(out);
  return result;
}

struct Input {
  const char* name;
  std::string text;
};

std::string MixedLines() {
  std::mt19937 random(42);
  std::string text;
  for (int i = 0; i < 120; ++i) {
    const size_t length = random() % 5 == 0 ? 0 : random() % 200;
    for (size_t k = 0; k < length; ++k) text += static_cast<char>('!' + random() % 90);
    text += random() % 7 == 0 ? "\r\n" : "\n";
  }
  return text + "no final line feed";
}

// Many short numbered lines: many full batches in flight at once.
std::string ManyLines() {
  std::string text;
  for (int i = 0; i < 3000; ++i) text += "{\"n\":" + std::to_string(i) + "}\n";
  return text;
}

const Input kInputs[] = {
    {"empty", ""},
    {"one_line_feed", "\n"},
    {"line_feeds", "\n\n\n"},
    {"no_final_line_feed", "a"},
    {"one_line", "a\n"},
    {"crlf", "a\r\nb\r\n"},
    {"cr_at_the_end", "a\r"},
    {"cr_inside", "x\ry\n\r\r\n"},
    {"a_long_line", std::string(5000, 'L') + "\nshort\n"},
    // Longer than the room a range's buffer starts with after the range:
    // the buffer grows while the line is read.
    {"a_line_past_the_tail_room", "first\n" + std::string(100000, 'M') + "\nshort\n"},
    {"mixed", MixedLines()},
    {"many_lines", ManyLines()},
};

struct Case {
  std::string name;
  Input input;
  unsigned jobs;
  size_t batch_bytes;
  bool pipe;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

std::vector<Case> Cases() {
  std::vector<Case> cases;
  for (const Input& input : kInputs) {
    for (const unsigned jobs : {1u, 3u, 8u}) {
      for (const size_t batch_bytes : {size_t{1}, size_t{13}, size_t{256}, size_t{4096}}) {
        // Batches this small read each byte twice or so: for short inputs.
        if (batch_bytes < 256 && input.text.size() > 20000) continue;
        for (const bool pipe : {false, true}) {
          const std::string name = std::string(input.name) + "_jobs" + std::to_string(jobs) +
                                   "_batch" + std::to_string(batch_bytes) +
                                   (pipe ? "_pipe" : "_file");
          cases.push_back({name, input, jobs, batch_bytes, pipe});
        }
      }
    }
  }
  return cases;
}

class LinesModeTest : public testing::TestWithParam<Case> {
 protected:
  std::string RunOn(const LinesSettings& settings, const std::string& text, LinesSummary* summary) {
    RunResult result;
    if (GetParam().pipe) {
      TricklePipe pipe(text);
      result = RunOnPath(settings, pipe.path());
    } else {
      TempFile file(text);
      result = RunOnPath(settings, file.path());
    }
    EXPECT_EQ(result.failure.status, kOk) << result.failure.message;
    *summary = result.summary;
    return result.output;
  }

  LinesSettings Settings(Command command) const {
    LinesSettings settings;
    settings.command = command;
    settings.jobs = GetParam().jobs;
    settings.batch_bytes = GetParam().batch_bytes;
    settings.json_errors = true;
    return settings;
  }
};

// Each line sealed as AesUtils seals it, an empty line left empty, in order.
TEST_P(LinesModeTest, SealsEveryLineInOrder) {
  const std::vector<std::string> lines = SplitLines(GetParam().input.text);
  std::string expected;
  for (const std::string& line : lines) expected += (line.empty() ? "" : Sealed(line)) + "\n";
  LinesSummary summary;
  EXPECT_EQ(RunOn(Settings(Command::kSeal), GetParam().input.text, &summary), expected);
  EXPECT_EQ(summary.lines, lines.size());
  EXPECT_EQ(summary.failed, 0u);
}

// Sealed lines open to the texts again; every fifth line is not hex, and a
// text with a carriage return does not stay one line: each of those fails
// with its own line number.
TEST_P(LinesModeTest, OpensAndNumbersTheFailedLines) {
  const std::vector<std::string> lines = SplitLines(GetParam().input.text);
  std::string capture;
  uint64_t failures = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    const bool not_hex = i % 5 == 4;
    capture += (not_hex ? "xy" : "") + (lines[i].empty() ? "" : Sealed(lines[i])) +
               (i % 3 == 0 ? "\r\n" : "\n");
    if (not_hex || lines[i].find('\r') != std::string::npos) ++failures;
  }
  LinesSummary summary;
  const std::vector<std::string> output =
      SplitLines(RunOn(Settings(Command::kOpen), capture, &summary));
  ASSERT_EQ(output.size(), lines.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string where = ",\"line\":" + std::to_string(i + 1) + ",\"error\":\"";
    if (i % 5 == 4) {
      EXPECT_NE(output[i].find(where + "the sealed text is not hex"), std::string::npos)
          << output[i];
    } else if (lines[i].find('\r') != std::string::npos) {
      EXPECT_NE(output[i].find(where + "the opened text holds a carriage return"),
                std::string::npos)
          << output[i];
    } else {
      EXPECT_EQ(output[i], lines[i]) << "line " << i + 1;
    }
  }
  EXPECT_EQ(summary.lines, lines.size());
  EXPECT_EQ(summary.failed, failures);
}

INSTANTIATE_TEST_SUITE_P(Inputs, LinesModeTest, testing::ValuesIn(Cases()),
                         vandrel::test_support::RowName());

// A regular file cut after the run took its size, as a capture cut while it
// is read: the run fails with its own status, naming the file, the line it
// ended in and its bytes; the whole lines before the cut are written, in
// order, and nothing of the cut line.
struct Cut {
  const char* name;
  std::string text;
  size_t cut_to;  // bytes the file keeps
};

const Cut kCuts[] = {
    {"inside_a_line", "first\nsecond\nthird\n", 9},
    {"after_a_line_feed", "first\nsecond\nthird\n", 13},
    {"inside_the_first_line", "first\nsecond\n", 3},
    {"to_nothing", "first\nsecond\n", 0},
    {"inside_a_last_line_without_line_feed", "a\nbcd", 3},
    {"between_cr_and_lf", "a\r\nb\r\nc\r\n", 5},
    {"inside_a_long_line", "a\n" + std::string(100000, 'L') + "\nb\n", 50000},
    {"after_a_long_line", "a\n" + std::string(100000, 'L') + "\nb\n", 100003},
    {"half_of_many_lines", ManyLines(), ManyLines().size() / 2 + 3},
};

struct CutCase {
  std::string name;
  Cut cut;
  unsigned jobs;
  size_t batch_bytes;
};

void PrintTo(const CutCase& c, std::ostream* out) { *out << c.name; }

std::vector<CutCase> CutCases() {
  std::vector<CutCase> cases;
  for (const Cut& cut : kCuts) {
    for (const unsigned jobs : {1u, 3u, 8u}) {
      for (const size_t batch_bytes : {size_t{1}, size_t{13}, size_t{256}, size_t{4096}}) {
        if (batch_bytes < 256 && cut.text.size() > 20000) continue;
        const std::string name = std::string(cut.name) + "_jobs" + std::to_string(jobs) + "_batch" +
                                 std::to_string(batch_bytes);
        cases.push_back({name, cut, jobs, batch_bytes});
      }
    }
  }
  return cases;
}

class CutWhileReadTest : public testing::TestWithParam<CutCase> {};

TEST_P(CutWhileReadTest, FailsAfterTheWholeLinesBeforeTheCut) {
  const Cut& cut = GetParam().cut;
  const std::string kept = cut.text.substr(0, cut.cut_to);
  const std::string whole = kept.substr(0, kept.rfind('\n') + 1);  // "" when there is no line feed
  std::string expected;
  for (const std::string& line : SplitLines(whole))
    expected += (line.empty() ? "" : Sealed(line)) + "\n";
  const size_t cut_line = static_cast<size_t>(std::count(whole.begin(), whole.end(), '\n')) + 1;

  LinesSettings settings;
  settings.command = Command::kSeal;
  settings.jobs = GetParam().jobs;
  settings.batch_bytes = GetParam().batch_bytes;
  TempFile file(cut.text);
  const RunResult result = RunOnPath(settings, file.path(), [&] {
    ASSERT_EQ(truncate(file.path().c_str(), static_cast<off_t>(cut.cut_to)), 0);
  });
  EXPECT_EQ(result.failure.status, kInputCut) << result.failure.message;
  EXPECT_EQ(result.failure.message,
            file.path() + ":" + std::to_string(cut_line) + ": the input file ended here, after " +
                std::to_string(cut.cut_to) + " of the " + std::to_string(cut.text.size()) +
                " bytes it had at the start (was it cut while being read?); this line "
                "and the lines after it are not written");
  EXPECT_EQ(result.output, expected);
}

INSTANTIATE_TEST_SUITE_P(Files, CutWhileReadTest, testing::ValuesIn(CutCases()),
                         vandrel::test_support::RowName());

}  // namespace
}  // namespace payload
