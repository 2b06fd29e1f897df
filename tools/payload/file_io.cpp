#include "file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "status.h"

namespace payload {
namespace {

// Reads until `size` bytes or the end; -1 (errno set) on a failure.
ssize_t ReadFull(int fd, char* data, size_t size) {
  size_t got = 0;
  while (got < size) {
    const ssize_t n = read(fd, data + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    // Zero bytes means the end of input, so a short count from here is no error.
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  return static_cast<ssize_t>(got);
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

std::string ReadAll(const std::string& path, const char* what) {
  const bool from_stdin = path == "-";
  const int fd = from_stdin ? STDIN_FILENO : open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    Fail(kIoError, std::string("cannot open ") + what + " " + path + ": " + std::strerror(errno));
  std::string content;
  char chunk[1 << 16];
  ssize_t got = 0;
  while ((got = ReadFull(fd, chunk, sizeof chunk)) > 0)
    content.append(chunk, static_cast<size_t>(got));
  const int error = errno;
  if (!from_stdin) close(fd);
  if (got < 0) {
    Fail(kIoError, std::string("cannot read ") + what + " " +
                       (from_stdin ? "from standard input" : path) + ": " + std::strerror(error));
  }
  return content;
}

void WriteOut(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      Fail(kIoError, std::string("cannot write to standard output: ") + std::strerror(errno) +
                         (errno == EPIPE ? " (its reader has closed it)" : ""));
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
}

void WriteErr(const std::string& text, int fd) {
  const char* data = text.data();
  size_t size = text.size();
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    // A result of 0 ends the loop too; retrying it could spin forever.
    if (n <= 0) return;
    data += n;
    size -= static_cast<size_t>(n);
  }
}

bool IsStandardInputName(const std::string& path) {
  return path == "-" || path == "/dev/stdin" || path == "/dev/fd/0" || path == "/proc/self/fd/0";
}

bool IsStandardInput(const std::string& path) {
  if (IsStandardInputName(path)) return true;
  struct stat file {};
  struct stat input {};
  return stat(path.c_str(), &file) == 0 && fstat(STDIN_FILENO, &input) == 0 &&
         SameFile(file, input);
}

bool IsStandardInput(int fd) {
  if (fd == STDIN_FILENO) return true;
  struct stat file {};
  struct stat input {};
  return fstat(fd, &file) == 0 && fstat(STDIN_FILENO, &input) == 0 && SameFile(file, input);
}

}  // namespace payload
