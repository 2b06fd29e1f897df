#include "options.h"

#include <cstring>

#include "status.h"

namespace payload {
namespace {

bool IsKeyOption(const std::string& arg) {
  return arg == "--key" || arg.rfind("--key=", 0) == 0 || arg.rfind("-k", 0) == 0;
}

}  // namespace

Options ParseArguments(int argc, char** argv) {
  Options options;
  bool options_done = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (!options_done && arg.size() > 1 && arg[0] == '-') {
      if (arg == "--") {
        options_done = true;
      } else if (arg == "-h" || arg == "--help") {
        options.help = true;
      } else if (arg == "--version") {
        options.version = true;
      } else if (arg == "--envelope") {
        options.envelope = true;
      } else if (arg == "--pretty") {
        options.pretty = true;
      } else if (arg == "--key-file" || arg.rfind("--key-file=", 0) == 0) {
        if (arg == "--key-file") {
          if (i + 1 >= argc) UsageError("--key-file needs a file name");
          options.key_file = argv[++i];
        } else {
          options.key_file = arg.substr(std::strlen("--key-file="));
        }
        if (options.key_file.empty()) UsageError("--key-file needs a file name");
        options.has_key_file = true;
      } else if (IsKeyOption(arg)) {
        UsageError(
            "refusing to take a key on the command line: every user of this machine can read "
            "it in the process list (ps, /proc/PID/cmdline). Put the key text in a file only "
            "you can read and pass --key-file FILE, or set VANDREL_KEY.");
      } else {
        UsageError("unknown option " + arg);
      }
      continue;
    }
    if (options.command == Command::kNone && !options_done) {
      if (arg == "seal") {
        options.command = Command::kSeal;
      } else if (arg == "open") {
        options.command = Command::kOpen;
      } else {
        UsageError("unknown command '" + arg + "' (expected seal or open)");
      }
      continue;
    }
    if (options.command == Command::kNone) UsageError("no command (expected seal or open)");
    if (!options.inputs.empty()) UsageError("more than one input file: " + options.inputs[0] + " and " + arg);
    options.inputs.push_back(arg);
  }
  if (options.pretty && options.command == Command::kSeal && !options.help && !options.version) {
    UsageError("--pretty is for open");
  }
  return options;
}

}  // namespace payload
