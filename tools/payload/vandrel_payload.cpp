// vandrel-payload: seals and opens sealed payload texts the way
// libvandrel.so does, for backends and for people reading traffic.
//
// Sealing goes through AesUtils::Encrypt, so its output is the library's own.
// Opening is strict where the library is lenient: it decodes with
// HexUtils::HexDecode, takes only whole blocks, decrypts with
// AES_CBC_decrypt_buffer and checks the PKCS#7 padding itself, so a text that
// does not open cleanly is reported (with its own exit status) instead of
// turning into a cut or empty result.
#include <json/json.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "codec/hex_utils.h"
#include "crypto/aes.h"
#include "crypto/aes_utils.h"

#ifndef VANDREL_VERSION
// Shown by --version when the build does not define a version.
#define VANDREL_VERSION "unknown"
#endif

namespace {

// The unit for the whole-block check and the upper limit of a padding length. It is also the
// length of the IV, which Open fills from the key bytes, so it must not exceed kKeySize.
constexpr size_t kBlockSize = 16;
constexpr size_t kKeySize = 16;
constexpr const char* kProgram = "vandrel-payload";
constexpr const char* kKeyEnv = "VANDREL_KEY";

// Exit statuses; the table in kHelp lists the same.
enum Status : int {
  kOk = 0,
  // Also the status for a failed sealing and for exceptions other than Failure, see Seal and main.
  kIoError = 1,
  kUsage = 2,
  // Covers a zero byte among the first 16 bytes too, since the key text would end there.
  kShortKey = 3,
  kNotHex = 4,
  kNotWholeBlocks = 5,
  kBadPadding = 6,
  kBadEnvelope = 7,
  kZeroByte = 8,
};

// An array and not a pointer, so that sizeof in Run gives the length of the text.
constexpr const char kHelp[] =
    R"help(Usage: vandrel-payload seal [--envelope] [--key-file FILE] [TEXT-FILE]
       vandrel-payload open [--envelope] [--key-file FILE] [SEALED-FILE]
       vandrel-payload --help | --version

Seals a text into a sealed payload text, or opens one, exactly as
libvandrel.so does: AES-128-CBC over the PKCS#7-padded text, the key being
the first 16 bytes of the key text and the IV those 16 bytes reversed, the
ciphertext written as lower-case hex. The text is read from TEXT-FILE or
SEALED-FILE, or from standard input when it is missing or "-"; the result
goes to standard output.

The key text:
  --key-file FILE  read it from FILE; one trailing newline is dropped
  VANDREL_KEY      or take it from this environment variable (when there is
                   no --key-file)
  Only its first 16 bytes are used; a shorter key text is refused. There is
  no option that takes the key itself: a command line is visible to every
  user of the machine in the process list.

Options:
  --envelope   seal: print the response envelope {"p":"<sealed>"} instead
                     of the bare sealed text
               open: read a response envelope (a JSON object) and open its
                     member "p"
  -h, --help   print this help
  --version    print the version

seal reads the text byte for byte (a final newline is part of it: use
printf, not echo) and prints the sealed text and a newline. open ignores
blanks and line breaks around a bare sealed text, checks the padding and
prints the opened text byte for byte, adding nothing.

Exit status:
  0  done
  1  a file could not be read or written
  2  usage error: unknown command or option, no key, a key given on the
     command line, more than one file
  3  the key text is shorter than 16 bytes (or holds a zero byte in them)
  4  open: the text is not hex (empty, an odd number of digits, or a
     character that is not a hex digit)
  5  open: the text is not a whole number of 16-byte blocks
  6  open: the padding is not valid after decryption; most likely the key
     is wrong, or the text was not sealed this way
  7  open --envelope: the input is not a JSON object with a string member "p"
  8  seal: the text holds a zero byte (the library's texts end at their
     first zero byte)
On every failure the reason goes to standard error and nothing is written
to standard output.

Examples:
  umask 077; printf '%s\n' "$KEY" > key.txt
  printf '{"a":1}' | vandrel-payload seal --key-file key.txt > request.hex
  vandrel-payload open --key-file key.txt request.hex
  vandrel-payload seal --envelope --key-file key.txt response.json > envelope.json
  vandrel-payload open --envelope --key-file key.txt envelope.json
  export VANDREL_KEY="$(cat key.txt)"; vandrel-payload open < request.hex
)help";

// A failure with its exit status; main prints it and exits.
struct Failure {
  Status status;
  std::string message;
};

// Throwing instead of exiting lets the buffers held by callers be released on the way to main.
// Because it is marked noreturn, callers need no return after it.
[[noreturn]] void Fail(Status status, std::string message) { throw Failure{status, std::move(message)}; }

[[noreturn]] void UsageError(const std::string& message) {
  Fail(kUsage, message + "\nTry 'vandrel-payload --help'.");
}

// For the C buffers that AesUtils::Encrypt and HexUtils::HexDecode hand back, which are released
// with free and not with delete. The unique_ptr calls it on every way out, including a thrown
// Failure, and skips it for a null pointer.
struct FreeDeleter {
  void operator()(void* block) const { std::free(block); }
};
template <typename T>
using Malloced = std::unique_ptr<T, FreeDeleter>;

// The whole content of a file, or of standard input for "-".
std::string ReadAll(const std::string& path, const char* what) {
  // Holds for the key file as well as the text, since LoadKey reads through here too. `what` only
  // names the file's role in error messages.
  const bool from_stdin = path == "-";
  std::FILE* file = from_stdin ? stdin : std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    Fail(kIoError, std::string("cannot open ") + what + " " + path + ": " + std::strerror(errno));
  }
  std::string content;
  char chunk[1 << 16];
  size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) content.append(chunk, got);
  const bool failed = std::ferror(file) != 0;
  // Saved before fclose, which may change errno and so hide the reason for the failed read.
  const int error = errno;
  // Standard input was not opened here, so it is left open.
  if (!from_stdin) std::fclose(file);
  if (failed) {
    Fail(kIoError, std::string("cannot read ") + what + " " + (from_stdin ? "from standard input" : path) +
                       ": " + std::strerror(error));
  }
  return content;
}

void WriteAll(const void* data, size_t size) {
  // The flush brings out errors that buffering would otherwise hide until after the exit status is
  // chosen, for example a full disk. Size 0 is valid and happens when an opened text is empty.
  if ((size > 0 && std::fwrite(data, 1, size, stdout) != size) || std::fflush(stdout) != 0) {
    Fail(kIoError, std::string("cannot write to standard output: ") + std::strerror(errno));
  }
}

struct Options {
  enum class Command { kNone, kSeal, kOpen } command = Command::kNone;
  bool envelope = false;
  bool help = false;
  bool version = false;
  bool has_key_file = false;
  std::string key_file;
  std::string input = "-";
  // Needed because `input` starts as "-": it tells a "-" given by the user from the default, so
  // that "seal - a.txt" is refused as two files.
  bool has_input = false;
};

// The prefix tests also catch a key attached to the option, as in "-kTEXT". The caller's refusal
// leaves the argument out, whereas the unknown-option message repeats it.
bool IsKeyOption(const std::string& arg) {
  return arg == "--key" || arg.rfind("--key=", 0) == 0 || arg.rfind("-k", 0) == 0;
}

// Walks the arguments once: options may stand before or after the command, the first other word is
// the command and the next one the input. Errors leave through UsageError at the first bad
// argument. A missing command is no error here, because --help and --version work without one.
Options ParseArguments(int argc, char** argv) {
  Options options;
  bool options_done = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // The size test lets a lone "-" through as the name for standard input. After "--" a name with
    // a leading dash works too: "open -- -x.hex" reads the file "-x.hex".
    if (!options_done && arg.size() > 1 && arg[0] == '-') {
      if (arg == "--") {
        options_done = true;
      } else if (arg == "-h" || arg == "--help") {
        options.help = true;
      } else if (arg == "--version") {
        options.version = true;
      } else if (arg == "--envelope") {
        options.envelope = true;
      } else if (arg == "--key-file" || arg.rfind("--key-file=", 0) == 0) {
        if (arg == "--key-file") {
          if (i + 1 >= argc) UsageError("--key-file needs a file name");
          // Moves i past the file name so that the loop does not read it again as a command or
          // input. A name that starts with a dash is taken as it is.
          options.key_file = argv[++i];
        } else {
          options.key_file = arg.substr(std::strlen("--key-file="));
        }
        // Catches "--key-file=" as well as an empty separate argument, for example from an unset
        // shell variable in quotes.
        if (options.key_file.empty()) UsageError("--key-file needs a file name");
        options.has_key_file = true;
      } else if (IsKeyOption(arg)) {
        UsageError("refusing to take a key on the command line: every user of this machine can read "
                   "it in the process list (ps, /proc/PID/cmdline). Put the key text in a file only "
                   "you can read and pass --key-file FILE, or set VANDREL_KEY.");
      } else {
        UsageError("unknown option " + arg);
      }
      continue;
    }
    // A command is recognised only before "--". Later words count as inputs, so "-- seal" reaches
    // the error below.
    if (options.command == Options::Command::kNone && !options_done) {
      if (arg == "seal") {
        options.command = Options::Command::kSeal;
      } else if (arg == "open") {
        options.command = Options::Command::kOpen;
      } else {
        UsageError("unknown command '" + arg + "' (expected seal or open)");
      }
      continue;
    }
    if (options.command == Options::Command::kNone) UsageError("no command (expected seal or open)");
    if (options.has_input) UsageError("more than one input file: " + options.input + " and " + arg);
    options.input = arg;
    options.has_input = true;
  }
  return options;
}

// The 16 key bytes (plus a zero byte, as AesUtils reads a key text) from the
// key file or the environment.
std::string LoadKey(const Options& options) {
  // The key file wins over the environment variable, which is then not even read. `source` is kept
  // for the messages, which name where the key came from but never show any of it.
  std::string key;
  std::string source;
  if (options.has_key_file) {
    key = ReadAll(options.key_file, "key file");
    // Removes one line ending, "\n" or "\r\n", as editors and echo add it. Without this a
    // 15-character key followed by a newline would count as 16 bytes and pass the length check.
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
  // Checked before the length so that the message names the real cause. A zero byte from position
  // 16 on does no harm, as the key is cut before it.
  if (zero != std::string::npos && zero < kKeySize) {
    Fail(kShortKey, source + " holds a zero byte at byte " + std::to_string(zero) +
                        "; the key is the first 16 bytes of the key text and none of them may be zero");
  }
  if (key.size() < kKeySize) {
    Fail(kShortKey, source + " holds " + std::to_string(key.size()) +
                        " bytes; the key is the first 16 bytes of the key text, so it needs at least 16");
  }
  // Longer key texts are cut, not refused: of 20 bytes the last 4 have no effect. The terminator
  // that std::string keeps after its content supplies the zero byte behind the key.
  key.resize(kKeySize);
  return key;
}

// The pointer is valid only while `text` lives unchanged, so pass a named string and not a
// temporary that the call outlives.
const unsigned char* Bytes(const std::string& text) { return reinterpret_cast<const unsigned char*>(text.c_str()); }

// Loads the key before the text, so that a missing or short key is reported without waiting for
// standard input. The output is put together in full before WriteAll, which keeps standard output
// empty on the failures before it.
int Seal(const Options& options) {
  const std::string key = LoadKey(options);
  const std::string text = ReadAll(options.input, "text");
  // Encrypt gets a bare C string and no length, so everything after a zero byte would be left out
  // without notice.
  const size_t zero = text.find('\0');
  if (zero != std::string::npos) {
    Fail(kZeroByte, "the text holds a zero byte at byte " + std::to_string(zero) +
                        "; the library's texts end at their first zero byte, so it cannot be sealed");
  }
  const Malloced<char> sealed(AesUtils::Encrypt(text.c_str(), Bytes(key)));
  // An empty result can only mean failure. Padding adds at least one byte, so even an empty text
  // seals to one block, which is 32 hex digits.
  if (!sealed || sealed.get()[0] == '\0') Fail(kIoError, "cannot seal the text: out of memory");
  // The sealed text consists of hex digits, so it can go between the JSON quotes without escaping.
  std::string out = options.envelope ? std::string("{\"p\":\"") + sealed.get() + "\"}\n"
                                     : std::string(sealed.get()) + "\n";
  WriteAll(out.data(), out.size());
  return kOk;
}

// The first error of jsoncpp's report ("* Line 1, Column 7\n  Missing
// ...\n* Line ...") on one line: "Line 1, Column 7: Missing ...".
std::string FirstError(const std::string& report) {
  std::istringstream lines(report);
  std::string line;
  std::string out;
  while (std::getline(lines, line)) {
    const size_t first = line.find_first_not_of(' ');
    if (first == std::string::npos) continue;
    line.erase(0, first);
    if (line.rfind("* ", 0) == 0) {
      if (!out.empty()) break;  // the next error
      out = line.substr(2);
    } else {
      out += (out.empty() ? "" : ": ") + line;
    }
  }
  return out;
}

// Member "p" of a response envelope.
std::string EnvelopePayload(const std::string& input) {
  Json::CharReaderBuilder builder;
  // Without this setting jsoncpp stops after the first value and accepts whatever follows it, such
  // as a second envelope in the same input.
  builder["failIfExtra"] = true;
  const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value root;
  std::string errors;
  if (!reader->parse(input.data(), input.data() + input.size(), &root, &errors)) {
    Fail(kBadEnvelope, "the envelope is not valid JSON: " + FirstError(errors));
  }
  // These checks have to stay in this order. jsoncpp permits member lookup only on objects and
  // null, and root["p"] on a non-const value would add a missing member as null, which would then
  // be reported as having the wrong type.
  if (!root.isObject()) Fail(kBadEnvelope, "the envelope is not a JSON object");
  if (!root.isMember("p")) Fail(kBadEnvelope, "the envelope has no member \"p\"");
  const Json::Value& payload = root["p"];
  // asString also converts numbers and booleans, so without this test {"p":12} would be taken as
  // the sealed text "12".
  if (!payload.isString()) Fail(kBadEnvelope, "the envelope's member \"p\" is not a string");
  return payload.asString();
}

std::string Trimmed(const std::string& text) {
  constexpr const char* kBlanks = " \t\r\n";
  const size_t first = text.find_first_not_of(kBlanks);
  // Returned early because find_last_not_of would find nothing either. The empty text then fails
  // in Open as not being hex.
  if (first == std::string::npos) return "";
  // For " ab\n" the first kept position is 1 and the last is 2, so the length is 2 - 1 + 1 = 2.
  // Blanks inside the text stay and are reported as bad characters.
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

std::string Describe(char c) {
  // Converted to unsigned so that a byte such as 0xe9 prints as "byte 0xe9" and not sign-extended.
  // Control characters take the hex form too, which keeps a line break out of the message.
  const auto byte = static_cast<unsigned char>(c);
  char buffer[32];
  if (byte >= 0x20 && byte < 0x7f) {
    std::snprintf(buffer, sizeof buffer, "'%c'", c);
  } else {
    std::snprintf(buffer, sizeof buffer, "byte 0x%02x", byte);
  }
  return buffer;
}

// Why HexDecode refused the text, for the message.
std::string NotHexReason(const std::string& hex) {
  // Runs only after decoding has failed, and looks for the cause in order: empty, then the first
  // bad character, then an odd count. "12g" is therefore reported for its 'g' and not for its
  // length.
  if (hex.empty()) return "it is empty";
  for (size_t i = 0; i < hex.size(); ++i) {
    char value = 0;
    if (!HexUtils::Hex2Char(hex[i], &value)) {
      // Positions count bytes from 1, in the text after trimming, or in the value of "p" for an
      // envelope.
      return "character " + std::to_string(i + 1) + " (" + Describe(hex[i]) + ") is not a hex digit";
    }
  }
  if (hex.size() % 2 != 0) return "it has an odd number of hex digits (" + std::to_string(hex.size()) + ")";
  return "it does not decode";
}

// True when the block ends in valid PKCS#7 padding; *pad is its length.
bool ValidPadding(const std::vector<uint8_t>& plain, size_t* pad) {
  // `plain` must not be empty, as back() has no meaning then. The last byte gives the padding
  // length, and that many bytes at the end must all hold the same value. A 7-byte text in one
  // block has nine bytes of 9, at positions 7 to 15.
  const size_t last = plain.back();
  // A length of 0 is never valid, since a text that fills its blocks gets a whole block of
  // padding. The comparison with the size keeps the subtraction below from wrapping around.
  if (last < 1 || last > kBlockSize || last > plain.size()) return false;
  for (size_t i = plain.size() - last; i < plain.size(); ++i) {
    if (plain[i] != last) return false;
  }
  *pad = last;
  return true;
}

// Each step depends on the one before: key, input, hex text, bytes, decryption, padding. Each
// stage fails with its own status, and output starts only when all of them have passed.
int Open(const Options& options) {
  const std::string key = LoadKey(options);
  const std::string input = ReadAll(options.input, "sealed text");
  const std::string hex = options.envelope ? EnvelopePayload(input) : Trimmed(input);

  // HexDecode reads up to the first zero byte; one inside the text is as
  // much "not a hex digit" as any other.
  const Malloced<unsigned char> decoded(
      hex.find('\0') == std::string::npos ? HexUtils::HexDecode(hex.c_str()) : nullptr);
  if (!decoded) Fail(kNotHex, "the sealed text is not hex: " + NotHexReason(hex));
  // The decoded buffer carries no length, so it is worked out from the text: 64 digits give 32
  // bytes, two blocks. This holds because the text has no zero byte at which decoding could have
  // stopped early.
  const size_t length = hex.size() / 2;
  // The second test protects the cast to uint32_t in the decryption call, which would otherwise
  // drop the upper bits of a larger length.
  if (length % kBlockSize != 0 || length > UINT32_MAX) {
    Fail(kNotWholeBlocks, "the sealed text is " + std::to_string(length) +
                              " bytes, not a whole number of 16-byte blocks; it may be cut short or "
                              "carry extra characters");
  }

  uint8_t iv[kBlockSize];
  // The IV is the key backwards: iv[0] is key[15] and iv[15] is key[0]. Sealing has to use the
  // same rule, otherwise the first block comes out wrong.
  for (size_t i = 0; i < kBlockSize; ++i) iv[i] = static_cast<uint8_t>(key[kBlockSize - 1 - i]);
  std::vector<uint8_t> plain(length);
  // A wrong key still produces bytes here and no error, so the padding check that follows is what
  // notices it.
  AES_CBC_decrypt_buffer(plain.data(), decoded.get(), static_cast<uint32_t>(length), Bytes(key), iv);

  size_t pad = 0;
  if (!ValidPadding(plain, &pad)) {
    Fail(kBadPadding, "the padding is not valid after decryption: most likely the key is wrong, or the "
                      "text was not sealed with this format. Nothing was written.");
  }
  // Leaves out the padding. A block made up of 16 padding bytes gives an empty text, and nothing
  // is written.
  WriteAll(plain.data(), plain.size() - pad);
  return kOk;
}

int Run(int argc, char** argv) {
  const Options options = ParseArguments(argc, argv);
  // Help comes before the version when both are given, and both come before the command is looked
  // at. A bad argument still wins, because parsing has already thrown by then.
  if (options.help) {
    // One less than the array size, to leave out the terminating zero.
    WriteAll(kHelp, sizeof kHelp - 1);
    return kOk;
  }
  if (options.version) {
    const std::string line = std::string(kProgram) + " " + VANDREL_VERSION + "\n";
    WriteAll(line.data(), line.size());
    return kOk;
  }
  switch (options.command) {
    case Options::Command::kSeal:
      return Seal(options);
    case Options::Command::kOpen:
      return Open(options);
    case Options::Command::kNone:
      // Leaves the switch for the usage error below, which throws, so the function needs no return
      // at its end.
      break;
  }
  UsageError("no command (expected seal or open)");
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const Failure& failure) {
    std::fprintf(stderr, "%s: %s\n", kProgram, failure.message.c_str());
    // The enum's value becomes the exit status of the process, so renumbering Status changes what
    // calling scripts see.
    return failure.status;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s: %s\n", kProgram, error.what());
    // Takes in whatever the standard library throws, such as std::bad_alloc for an input too large
    // for memory.
    return kIoError;
  }
}
