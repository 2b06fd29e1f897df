// vandrel-payload: seals and opens sealed payload texts the way
// libvandrel.so does, for backends and for people reading traffic: one
// payload per run, or with --lines one per line of a capture.
#include <csignal>
#include <cstdio>
#include <exception>
#include <string>

#include "crypto/aes.h"
#include "file_io.h"
#include "help_text.h"
#include "item_codec.h"
#include "key_file.h"
#include "lines_mode.h"
#include "options.h"
#include "pretty_json.h"
#include "progress_line.h"
#include "status.h"
#include "vandrel_version.h"

namespace payload {
namespace {

constexpr const char* kProgram = "vandrel-payload";

std::string InputName(const Options& options) {
  return options.inputs.empty() ? "-" : options.inputs[0];
}

int Seal(const Options& options) {
  const std::string key = LoadKey(options);
  std::string text = ReadAll(InputName(options), "text");
  std::string sealed;
  const ItemResult result = ItemCodec(key, options.envelope).Seal(&text[0], text.size(), &sealed);
  if (!result.ok()) Fail(result.status, result.reason);
  sealed += '\n';
  WriteOut(sealed);
  return kOk;
}

void WritePretty(const std::string& text) {
  std::string pretty;
  switch (PrettyJson(text.data(), text.size(), &pretty)) {
    case PrettyResult::kDone:
      pretty += '\n';
      WriteOut(pretty);
      return;
    case PrettyResult::kTooDeep:
      WriteErr(std::string(kProgram) + ": the text nests deeper than " +
               std::to_string(kMaxPrettyDepth) +
               " levels, too deep to indent; it is printed as it is\n");
      break;
    case PrettyResult::kNotJson:
      break;
  }
  WriteOut(text);
}

int Open(const Options& options) {
  const std::string key = LoadKey(options);
  std::string input = ReadAll(InputName(options), "sealed text");
  std::string plain;
  const ItemResult result = ItemCodec(key, options.envelope).Open(&input[0], input.size(), &plain);
  if (!result.ok()) {
    Fail(result.status,
         result.status == kBadPadding ? result.reason + " Nothing was written." : result.reason);
  }
  if (options.pretty) {
    WritePretty(plain);
  } else {
    WriteOut(plain);
  }
  return kOk;
}

int Lines(const Options& options) {
  const std::string key = LoadKey(options);
  const InputFiles inputs(options.inputs);
  LinesSettings settings;
  settings.command = options.command;
  settings.envelope = options.envelope;
  settings.json_errors = options.json_errors;
  settings.jobs = options.jobs > 0 ? options.jobs : CoreCount();
  ProgressLine progress(!options.quiet && ProgressLine::CanShow(), inputs.total_bytes());
  const LinesSummary summary = RunLines(settings, key, inputs, 1, progress);
  progress.Finish();
  if (summary.failed == 0) return kOk;
  WriteErr(std::string(kProgram) + ": " + std::to_string(summary.failed) + " of " +
           std::to_string(summary.lines) + " lines failed\n");
  return kLinesFailed;
}

int Run(int argc, char** argv) {
  const Options options = ParseArguments(argc, argv);
  if (options.help) {
    WriteOut(kHelp);
    return kOk;
  }
  if (options.version) {
    // The tool's own version, the library's it runs with, and the AES back
    // end this machine gives the library (a VANDREL_AES_BACKEND it lacks is
    // said on standard error).
    WriteOut(std::string(kProgram) + " " + VANDREL_VERSION + " (libvandrel.so " +
             vandrel_version() + ", AES back end: " + AES_backend_name() + ")\n");
    return kOk;
  }
  switch (options.command) {
    case Command::kSeal:
      return options.lines ? Lines(options) : Seal(options);
    case Command::kOpen:
      return options.lines ? Lines(options) : Open(options);
    case Command::kNone:
      break;
  }
  UsageError("no command (expected seal or open)");
}

}  // namespace
}  // namespace payload

int main(int argc, char** argv) {
  // A reader that goes away (| head -c1) makes write fail with EPIPE, which
  // is reported, instead of killing the tool with SIGPIPE.
  std::signal(SIGPIPE, SIG_IGN);
  try {
    return payload::Run(argc, argv);
  } catch (const payload::Failure& failure) {
    std::fprintf(stderr, "%s: %s\n", payload::kProgram, failure.message.c_str());
    return failure.status;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s: %s\n", payload::kProgram, error.what());
    return payload::kIoError;
  }
}
