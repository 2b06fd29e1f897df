// Reading files and standard input, writing standard output.
#ifndef VANDREL_TOOLS_PAYLOAD_FILE_IO_H
#define VANDREL_TOOLS_PAYLOAD_FILE_IO_H

#include <cstddef>
#include <string>

namespace payload {

// The whole content of a file, or of standard input for "-"; `what` names
// it in the message of a failure.
std::string ReadAll(const std::string& path, const char* what);

// Writes all of it to standard output, or throws a Failure (kIoError), also
// when the reader has gone (the tool ignores SIGPIPE, so write says EPIPE).
void WriteOut(int fd, const char* data, size_t size);
inline void WriteOut(const std::string& text) { WriteOut(1, text.data(), text.size()); }

// Writes to standard error (or another descriptor for messages); a failure
// to do so is ignored (there is nowhere left to report it).
void WriteErr(const std::string& text, int fd = 2);

// "-", /dev/stdin, /dev/fd/0 or /proc/self/fd/0.
bool IsStandardInputName(const std::string& path);
// A name of standard input, or a path to the same file as the open
// standard input (same device and inode).
bool IsStandardInput(const std::string& path);
// True when the open descriptor is the same file as standard input.
bool IsStandardInput(int fd);

}  // namespace payload

#endif  // VANDREL_TOOLS_PAYLOAD_FILE_IO_H
