// The progress line of lines mode, on standard error: drawn only when it is
// a terminal (and not the terminal that shows the output), from the first
// second of work on, a few times a second, and cleared at the end.
#ifndef VANDREL_TOOLS_PAYLOAD_PROGRESS_LINE_H
#define VANDREL_TOOLS_PAYLOAD_PROGRESS_LINE_H

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace payload {

class ProgressLine {
 public:
  // Draws nothing unless `shown`; `total_bytes` is 0 when the input's size
  // is not known (a pipe). Messages and the line go to `fd`.
  ProgressLine(bool shown, uint64_t total_bytes, int fd = 2);
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;
  ~ProgressLine();  // Finish()

  // True when standard error is a terminal that is not standard output's.
  static bool CanShow();

  // Counts finished lines, failed ones among them, and the input bytes
  // they were.
  void Add(uint64_t lines, uint64_t failed, uint64_t bytes);
  // Writes a message to standard error, clearing the progress line first
  // (it is drawn again at its next update).
  void Message(const std::string& text);
  // Stops the updates and clears the line.
  void Finish();

  // The text of the line, for `seconds` of work (public for tests).
  static std::string Text(uint64_t lines, uint64_t failed, uint64_t bytes, uint64_t total_bytes,
                          double seconds);

 private:
  void Run();
  void ClearLocked();

  const bool shown_;
  const uint64_t total_bytes_;
  const int fd_;
  const std::chrono::steady_clock::time_point start_;
  std::atomic<uint64_t> lines_{0};
  std::atomic<uint64_t> failed_{0};
  std::atomic<uint64_t> bytes_{0};
  std::mutex mutex_;  // standard error, drawn_ and stop_
  std::condition_variable wake_;
  bool drawn_ = false;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace payload

#endif  // VANDREL_TOOLS_PAYLOAD_PROGRESS_LINE_H
