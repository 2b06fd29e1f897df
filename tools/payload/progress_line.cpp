#include "progress_line.h"

#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "file_io.h"

namespace payload {
namespace {

using Clock = std::chrono::steady_clock;

// Work shorter than this shows no progress at all.
constexpr auto kFirstDraw = std::chrono::seconds(1);
constexpr auto kInterval = std::chrono::milliseconds(250);
constexpr const char* kClear = "\r\033[K";

// 1234567 as "1,234,567".
std::string Grouped(uint64_t value) {
  std::string digits = std::to_string(value);
  // Works from the right so that earlier insertions do not shift later ones: "1234567" becomes
  // "1234,567", then "1,234,567".
  for (size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
  return digits;
}

// Seconds as "4:05" or "1:02:03".
std::string Duration(double seconds) {
  const auto total = static_cast<uint64_t>(seconds + 0.5);
  char text[32];
  if (total >= 3600) {
    std::snprintf(text, sizeof text, "%llu:%02u:%02u",
                  static_cast<unsigned long long>(total / 3600),
                  static_cast<unsigned>(total / 60 % 60), static_cast<unsigned>(total % 60));
  } else {
    std::snprintf(text, sizeof text, "%u:%02u", static_cast<unsigned>(total / 60),
                  static_cast<unsigned>(total % 60));
  }
  return text;
}

// Columns of the terminal on standard error (80 when it does not say).
size_t Columns() {
  winsize size{};
  if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return 80;
}

}  // namespace

ProgressLine::ProgressLine(bool shown, uint64_t total_bytes, int fd)
    : shown_(shown), total_bytes_(total_bytes), fd_(fd), start_(Clock::now()) {
  if (shown_) thread_ = std::thread(&ProgressLine::Run, this);
}

ProgressLine::~ProgressLine() { Finish(); }

bool ProgressLine::CanShow() {
  if (isatty(STDERR_FILENO) == 0) return false;
  struct stat err {};
  struct stat out {};
  // st_rdev identifies the terminal device, so two descriptors opened separately on one terminal
  // still compare equal.
  const bool same_terminal = isatty(STDOUT_FILENO) != 0 && fstat(STDERR_FILENO, &err) == 0 &&
                             fstat(STDOUT_FILENO, &out) == 0 && err.st_rdev == out.st_rdev;
  // The output's own lines would run through the progress line.
  return !same_terminal;
}

void ProgressLine::Add(uint64_t lines, uint64_t failed, uint64_t bytes) {
  lines_ += lines;
  failed_ += failed;
  bytes_ += bytes;
}

void ProgressLine::Message(const std::string& text) {
  const std::lock_guard<std::mutex> hold(mutex_);
  ClearLocked();
  WriteErr(text, fd_);
}

void ProgressLine::Finish() {
  if (!thread_.joinable()) return;
  {
    // stop_ is set under the mutex so that Run cannot check it, miss the change and then sleep
    // through the notification.
    const std::lock_guard<std::mutex> hold(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  thread_.join();
  const std::lock_guard<std::mutex> hold(mutex_);
  ClearLocked();
}

std::string ProgressLine::Text(uint64_t lines, uint64_t failed, uint64_t bytes,
                               uint64_t total_bytes, double seconds) {
  std::string text =
      "vandrel-payload: " + Grouped(lines) + " lines, " + Grouped(failed) + " failed";
  if (seconds > 0)
    text +=
        ", " + Grouped(static_cast<uint64_t>(static_cast<double>(lines) / seconds)) + " lines/s";
  if (total_bytes > 0) {
    const double share =
        bytes >= total_bytes ? 1.0 : static_cast<double>(bytes) / static_cast<double>(total_bytes);
    text += ", " + std::to_string(static_cast<int>(share * 100)) + "% done";
    if (bytes > 0 && seconds > 0) {
      const double left = seconds * (1.0 - share) / share;
      text += ", " + Duration(left) + " left";
    }
  }
  return text;
}

void ProgressLine::Run() {
  std::unique_lock<std::mutex> hold(mutex_);
  auto next = start_ + kFirstDraw;
  // The wait releases the mutex and takes it back before returning, so the drawing below happens
  // under the lock. Work that stops before the first deadline draws nothing.
  while (!wake_.wait_until(hold, next, [this] { return stop_; })) {
    const double seconds = std::chrono::duration<double>(Clock::now() - start_).count();
    std::string text = Text(lines_, failed_, bytes_, total_bytes_, seconds);
    // One row: a line that wraps would not be cleared by a carriage return.
    const size_t columns = Columns();
    // The text is plain ASCII, so bytes equal columns. One column stays free: on 80 columns at
    // most 79 characters are drawn.
    if (text.size() >= columns) text.resize(columns > 1 ? columns - 1 : 0);
    WriteErr("\r" + text + "\033[K", fd_);
    drawn_ = true;
    // Counted from the end of the drawing, so a slow terminal does not build up overdue updates.
    next = Clock::now() + kInterval;
  }
}

void ProgressLine::ClearLocked() {
  if (!drawn_) return;
  WriteErr(kClear, fd_);
  drawn_ = false;
}

}  // namespace payload
