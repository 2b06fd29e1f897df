// vandrel-payload's exit statuses and the failure that carries one to main.
#ifndef VANDREL_TOOLS_PAYLOAD_STATUS_H
#define VANDREL_TOOLS_PAYLOAD_STATUS_H

#include <string>

namespace payload {

// Exit statuses; the table in the help text lists the same. Positions in
// messages count from 1, as line numbers do, and say so.
enum Status : int {
  kOk = 0,
  kIoError = 1,
  kUsage = 2,
  kBadKey = 3,
  kNotHex = 4,
  kNotWholeBlocks = 5,
  kBadPadding = 6,
  kBadEnvelope = 7,
  kZeroByte = 8,
  kLinesFailed = 9,
  kInputCut = 10,
};

// A failure with its exit status; main prints it and exits.
struct Failure {
  Status status;
  std::string message;
};

[[noreturn]] inline void Fail(Status status, std::string message) {
  throw Failure{status, std::move(message)};
}

[[noreturn]] inline void UsageError(const std::string& message) {
  Fail(kUsage, message + "\nTry 'vandrel-payload --help'.");
}

}  // namespace payload

#endif  // VANDREL_TOOLS_PAYLOAD_STATUS_H
