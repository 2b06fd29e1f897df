#include "key_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "file_io.h"
#include "status.h"

namespace payload {
namespace {

constexpr const char* kKeyEnv = "VANDREL_KEY";

// True when the text (or, in lines mode, any input) comes from standard
// input.
bool TextFromStandardInput(const Options& options) {
  if (options.inputs.empty()) return true;
  for (const std::string& input : options.inputs) {
    if (IsStandardInput(input)) return true;
  }
  return false;
}

// Owns an open descriptor other than standard input.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ > STDIN_FILENO) close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

void WarnIfOthersMayRead(int fd, const std::string& path) {
  struct stat file {};
  if (fstat(fd, &file) != 0 || !S_ISREG(file.st_mode) || (file.st_mode & 077) == 0) return;
  char mode[8];
  std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(file.st_mode & 0777));
  WriteErr("vandrel-payload: warning: other users may read the key file " + path + " (mode " +
           mode + "); keep it to yourself: chmod 600 " + path + "\n");
}

// At most kMaxKeyFileBytes of the key file; the text is on standard input
// when `text_on_stdin`.
std::string ReadKeyFile(const std::string& path, bool text_on_stdin) {
  if (text_on_stdin && IsStandardInputName(path)) {
    UsageError("the key file " + path +
               " is standard input, and so is the text: one would eat the "
               "other. Give the text as a file, or the key in a file of its own or in VANDREL_KEY");
  }
  const Descriptor fd(path == "-" ? STDIN_FILENO : open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) Fail(kIoError, "cannot open key file " + path + ": " + std::strerror(errno));
  if (text_on_stdin && IsStandardInput(fd.get())) {
    UsageError("the key file " + path +
               " is the same file as standard input, where the text is read "
               "from. Give the text as a file, or the key in a file of its own or in VANDREL_KEY");
  }
  WarnIfOthersMayRead(fd.get(), path);

  std::string key(kMaxKeyFileBytes + 1, '\0');
  size_t got = 0;
  while (got < key.size()) {
    const ssize_t n = read(fd.get(), &key[got], key.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) Fail(kIoError, "cannot read key file " + path + ": " + std::strerror(errno));
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  if (got > kMaxKeyFileBytes) {
    Fail(kBadKey,
         "the key file " + path + " is longer than " + std::to_string(kMaxKeyFileBytes) +
             " bytes; a key text is short (its first 16 bytes are the key): is it the right file?");
  }
  key.resize(got);
  return key;
}

}  // namespace

std::string LoadKey(const Options& options) {
  std::string key;
  std::string source;
  if (options.has_key_file) {
    key = ReadKeyFile(options.key_file, TextFromStandardInput(options));
    if (!key.empty() && key.back() == '\n') {
      key.pop_back();
      if (!key.empty() && key.back() == '\r') key.pop_back();
    }
    source = "the key file " + options.key_file;
  } else if (const char* env = std::getenv(kKeyEnv)) {
    key = env;
    source = std::string("$") + kKeyEnv;
  } else {
    UsageError(std::string("no key: pass --key-file FILE or set ") + kKeyEnv);
  }
  const size_t zero = key.find('\0');
  if (zero != std::string::npos && zero < kKeySize) {
    Fail(kBadKey, source + " holds a zero byte at byte " + std::to_string(zero + 1) +
                      " (counting from 1); the key is the first 16 bytes of the key text and none "
                      "of them may be zero");
  }
  if (key.size() < kKeySize) {
    Fail(kBadKey,
         source + " holds " + std::to_string(key.size()) +
             " bytes; the key is the first 16 bytes of the key text, so it needs at least 16");
  }
  key.resize(kKeySize);
  return key;
}

}  // namespace payload
