#include "options.h"

#include <cstring>

#include "status.h"

namespace payload {
namespace {

constexpr unsigned kMaxJobs = 1024;

// Matches by prefix, so "-kTEXT" and "--key=TEXT" are caught along with the bare forms. The
// refusal does not repeat the argument, while the unknown-option message would print it.
bool IsKeyOption(const std::string& arg) {
  return arg == "--key" || arg.rfind("--key=", 0) == 0 || arg.rfind("-k", 0) == 0;
}

// For an option NAME that takes a value, as "NAME VALUE" or "NAME=VALUE":
// true when `arg` is it, with *value set (and *i moved past a separate one).
bool TakeValue(const char* name, const std::string& arg, int argc, char** argv, int* i,
               std::string* value) {
  const size_t length = std::strlen(name);
  if (arg.compare(0, length, name) != 0) return false;
  if (arg.size() == length) {
    if (*i + 1 >= argc) UsageError(std::string(name) + " needs a value");
    *value = argv[++*i];
    return true;
  }
  if (arg[length] != '=') return false;
  *value = arg.substr(length + 1);
  return true;
}

unsigned ParseJobs(const std::string& value) {
  unsigned jobs = 0;
  bool valid = !value.empty() && value.size() <= 4;
  for (const char c : value) {
    if (c < '0' || c > '9') valid = false;
    jobs = jobs * 10 + static_cast<unsigned>(c - '0');
  }
  if (!valid || jobs < 1 || jobs > kMaxJobs) {
    UsageError("--jobs needs a number from 1 to " + std::to_string(kMaxJobs) + ", not '" + value +
               "'");
  }
  return jobs;
}

// The combinations that make no sense, found once every argument is read.
void CheckCombinations(const Options& options, bool has_errors, bool has_jobs) {
  if (!options.lines) {
    // Only lines mode takes several inputs.
    if (options.inputs.size() > 1) {
      UsageError("more than one input file: " + options.inputs[0] + " and " + options.inputs[1]);
    }
    if (has_errors) UsageError("--errors is for --lines");
    if (has_jobs) UsageError("--jobs is for --lines");
  }
  if (options.pretty) {
    if (options.command == Command::kSeal) UsageError("--pretty is for open");
    if (options.lines) {
      UsageError(
          "--pretty writes a text on several lines, and --lines writes one line per item; open the "
          "item on its own to read it indented");
    }
  }
}

}  // namespace

Options ParseArguments(int argc, char** argv) {
  Options options;
  bool options_done = false;
  bool has_errors = false;
  bool has_jobs = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    std::string value;
    // A lone "-" is too short to be an option and is kept as an input name.
    if (!options_done && arg.size() > 1 && arg[0] == '-') {
      if (arg == "--") {
        options_done = true;
      } else if (arg == "-h" || arg == "--help") {
        options.help = true;
      } else if (arg == "--version") {
        options.version = true;
      } else if (arg == "--envelope") {
        options.envelope = true;
      } else if (arg == "--lines") {
        options.lines = true;
      } else if (arg == "--pretty") {
        options.pretty = true;
      } else if (arg == "-q" || arg == "--quiet") {
        options.quiet = true;
      } else if (TakeValue("--errors", arg, argc, argv, &i, &value)) {
        if (value != "json" && value != "empty") {
          UsageError("--errors is json or empty, not '" + value + "'");
        }
        options.json_errors = value == "json";
        has_errors = true;
      } else if (TakeValue("--jobs", arg, argc, argv, &i, &value)) {
        options.jobs = ParseJobs(value);
        has_jobs = true;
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
    // The command has to come before "--": after it each word counts as an input, so "-- seal"
    // ends in the error below.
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
    options.inputs.push_back(arg);
  }
  // A request for help or the version is honoured even when the other options contradict each
  // other.
  if (!options.help && !options.version) CheckCombinations(options, has_errors, has_jobs);
  return options;
}

}  // namespace payload
