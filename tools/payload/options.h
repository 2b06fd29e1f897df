// The command line of vandrel-payload.
#ifndef VANDREL_TOOLS_PAYLOAD_OPTIONS_H
#define VANDREL_TOOLS_PAYLOAD_OPTIONS_H

#include <string>
#include <vector>

namespace payload {

enum class Command { kNone, kSeal, kOpen };

struct Options {
  Command command = Command::kNone;
  bool envelope = false;
  bool help = false;
  bool version = false;
  bool lines = false;
  bool pretty = false;
  bool quiet = false;
  bool json_errors = false;  // --errors=json
  unsigned jobs = 0;         // 0: one per core
  bool has_key_file = false;
  std::string key_file;
  std::vector<std::string> inputs;  // none: standard input
};

// Parses and checks the arguments; throws a usage Failure.
Options ParseArguments(int argc, char** argv);

}  // namespace payload

#endif  // VANDREL_TOOLS_PAYLOAD_OPTIONS_H
