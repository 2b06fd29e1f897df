/*
 * Builds a log line in one string, a letter and the tag in front of the formatted text, and writes
 * it to standard error.
 */
#include <android/log.h>

#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <string>

namespace {

char PriorityLetter(int prio) {
  // Indexed from the verbose priority, 2: an error, 6, gives index 4, 'E'.
  static constexpr char kLetters[] = "VDIWEF";
  if (prio < ANDROID_LOG_VERBOSE || prio > ANDROID_LOG_FATAL) return '?';
  return kLetters[prio - ANDROID_LOG_VERBOSE];
}

}  // namespace

extern "C" int __android_log_print(int prio, const char* tag, const char* fmt, ...) {
  std::string line;
  line += PriorityLetter(prio);
  line += '/';
  line += tag != nullptr ? tag : "";
  line += ": ";

  if (fmt != nullptr) {
    va_list args;
    va_start(args, fmt);
    va_list measure;
    va_copy(measure, args);
    // Measuring uses up a va_list, so it gets the copy and args stays fresh for the second pass.
    const int needed = std::vsnprintf(nullptr, 0, fmt, measure);
    va_end(measure);
    if (needed > 0) {
      const size_t start = line.size();
      // The extra byte takes vsnprintf's closing zero and is cut off below.
      line.resize(start + static_cast<size_t>(needed) + 1);
      std::vsnprintf(&line[start], static_cast<size_t>(needed) + 1, fmt, args);
      line.resize(start + static_cast<size_t>(needed));
    }
    va_end(args);
  }
  line += '\n';

  // One write per line, so lines from several threads never interleave.
  const ssize_t written = ::write(STDERR_FILENO, line.data(), line.size());
  return written < 0 ? -1 : static_cast<int>(written);
}
