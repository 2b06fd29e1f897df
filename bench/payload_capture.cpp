// payload_capture: the capture and the baseline of the payload tool's
// benchmark (scripts/bench-payload.sh).
//
//   payload_capture make KEY-FILE COUNT SIZE > capture.txt
//     COUNT sealed requests of SIZE bytes each, one per line, sealed with
//     AesUtils::Encrypt under the key text of KEY-FILE's first line.
//   payload_capture requests COUNT SIZE
//     The same requests, not sealed: what opening the capture must give.
//   payload_capture decrypt KEY-FILE CAPTURE [PASSES [THREADS]]
//     AesUtils::Decrypt called in a loop over the capture's lines, already
//     in memory: what the tool's open --lines is measured against. Prints
//     the median of PASSES passes (default 5) as "lines/s". With THREADS,
//     each thread loops over its share of the lines (a contiguous part):
//     how far the library's own work scales on this machine.
//   payload_capture cached KEY-FILE CAPTURE [PASSES [THREADS]]
//     The same loop, but each thread opens the first line of its share over
//     and over, as many times as the share has lines: the work stays in the
//     core's own cache, so with THREADS it shows how far this machine's
//     cores themselves scale, with no memory read in common.
//   payload_capture stream KEY-FILE CAPTURE [PASSES]
//     The file read with read() in 256 KiB pieces and AesUtils::Decrypt
//     called on each line, with no check and no output: the least that any
//     tool that reads the capture from its file does.
//
// Both link the shared library, as the tool does.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "crypto/aes_utils.h"
#include "request_text.h"

namespace {

std::string KeyText(const char* path) {
  std::ifstream file(path);
  std::string key;
  std::getline(file, key);
  if (key.size() < 16) {
    std::fprintf(stderr, "payload_capture: %s holds no key text of 16 bytes\n", path);
    std::exit(2);
  }
  return key;
}

// A request of exactly `size` bytes, different for each `seq`.
std::string Request(std::size_t seq, std::size_t size) {
  std::string text =
      "{\"seq\":" + std::to_string(seq) + ",\"pad\":\"\"," + bench::RequestText(size / 2).substr(1);
  const std::size_t fill = size > text.size() ? size - text.size() : 0;
  text.insert(text.find("\"pad\":\"") + 7, std::string(fill, 'p'));
  return text;
}

int Make(const std::string& key, std::size_t count, std::size_t size) {
  const auto* key_bytes = reinterpret_cast<const unsigned char*>(key.c_str());
  for (std::size_t i = 0; i < count; ++i) {
    char* sealed = AesUtils::Encrypt(Request(i, size).c_str(), key_bytes);
    if (sealed == nullptr || std::fputs(sealed, stdout) < 0 || std::fputc('\n', stdout) < 0)
      return 1;
    std::free(sealed);
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}

int Requests(std::size_t count, std::size_t size) {
  for (std::size_t i = 0; i < count; ++i) {
    const std::string line = Request(i, size) + "\n";
    if (std::fwrite(line.data(), 1, line.size(), stdout) != line.size()) return 1;
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}

int Decrypt(const std::string& key, const char* path, int passes, unsigned threads, bool cached) {
  std::string capture;
  if (std::FILE* file = std::fopen(path, "rb")) {
    char chunk[1 << 16];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) capture.append(chunk, got);
    std::fclose(file);
  }
  std::vector<const char*> lines;
  for (std::size_t start = 0; start < capture.size();) {
    const std::size_t end = capture.find('\n', start);
    const std::size_t stop = end == std::string::npos ? capture.size() : end;
    capture[stop] = '\0';  // capture.size() itself holds the terminator
    lines.push_back(capture.data() + start);
    start = stop + 1;
  }
  const auto* key_bytes = reinterpret_cast<const unsigned char*>(key.c_str());
  std::vector<double> rates;
  unsigned sink = 0;
  std::vector<unsigned> sinks(threads);
  const auto loop = [&](unsigned part) {
    const std::size_t begin = lines.size() * part / threads;
    const std::size_t end = lines.size() * (part + 1) / threads;
    // Summed here and stored once: the threads' sinks share a cache line.
    unsigned sum = 0;
    for (std::size_t i = begin; i < end; ++i) {
      char* plain = AesUtils::Decrypt(lines[cached ? begin : i], key_bytes);
      sum += static_cast<unsigned char>(plain[0]);
      std::free(plain);
    }
    sinks[part] += sum;
  };
  for (int pass = 0; pass < passes; ++pass) {
    const auto start = std::chrono::steady_clock::now();
    if (threads == 1) {
      loop(0);
    } else {
      std::vector<std::thread> workers;
      for (unsigned part = 0; part < threads; ++part) workers.emplace_back(loop, part);
      for (std::thread& worker : workers) worker.join();
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    rates.push_back(static_cast<double>(lines.size()) / seconds);
  }
  for (const unsigned part : sinks) sink += part;
  std::sort(rates.begin(), rates.end());
  std::printf("%.0f lines/s (median of %d passes over %zu lines on %u threads; check %u)\n",
              rates[rates.size() / 2], passes, lines.size(), threads, sink);
  return 0;
}

}  // namespace

int Stream(const std::string& key, const char* path, int passes) {
  const auto* key_bytes = reinterpret_cast<const unsigned char*>(key.c_str());
  constexpr std::size_t kPiece = 256 * 1024;
  std::vector<char> buffer;
  std::vector<double> rates;
  unsigned sink = 0;
  std::size_t lines = 0;
  for (int pass = 0; pass < passes; ++pass) {
    const int fd = open(path, O_RDONLY);
    if (fd < 0) return 1;
    std::size_t kept = 0;
    lines = 0;
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
      if (buffer.size() < kept + kPiece) buffer.resize(kept + kPiece);
      const ssize_t got = read(fd, buffer.data() + kept, kPiece);
      if (got <= 0) break;
      char* line = buffer.data();
      char* const end = line + kept + static_cast<std::size_t>(got);
      while (char* line_feed = static_cast<char*>(
                 std::memchr(line, '\n', static_cast<std::size_t>(end - line)))) {
        *line_feed = '\0';
        char* plain = AesUtils::Decrypt(line, key_bytes);
        sink += static_cast<unsigned char>(plain[0]);
        std::free(plain);
        ++lines;
        line = line_feed + 1;
      }
      kept = static_cast<std::size_t>(end - line);
      std::memmove(buffer.data(), line, kept);
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    close(fd);
    rates.push_back(static_cast<double>(lines) / seconds);
  }
  std::sort(rates.begin(), rates.end());
  std::printf("%.0f lines/s (median of %d passes over %zu lines; check %u)\n",
              rates[rates.size() / 2], passes, lines, sink);
  return 0;
}

int main(int argc, char** argv) {
  if (argc >= 5 && std::strcmp(argv[1], "make") == 0) {
    return Make(KeyText(argv[2]), std::strtoul(argv[3], nullptr, 10),
                std::strtoul(argv[4], nullptr, 10));
  }
  if (argc >= 4 && std::strcmp(argv[1], "requests") == 0) {
    return Requests(std::strtoul(argv[2], nullptr, 10), std::strtoul(argv[3], nullptr, 10));
  }
  if (argc >= 4 && std::strcmp(argv[1], "stream") == 0) {
    const int passes = argc >= 5 ? std::atoi(argv[4]) : 5;
    return Stream(KeyText(argv[2]), argv[3], passes > 0 ? passes : 1);
  }
  const bool cached = argc >= 4 && std::strcmp(argv[1], "cached") == 0;
  if (cached || (argc >= 4 && std::strcmp(argv[1], "decrypt") == 0)) {
    const int passes = argc >= 5 ? std::atoi(argv[4]) : 5;
    const auto threads = static_cast<unsigned>(argc >= 6 ? std::strtoul(argv[5], nullptr, 10) : 1);
    return Decrypt(KeyText(argv[2]), argv[3], passes > 0 ? passes : 1, threads > 0 ? threads : 1,
                   cached);
  }
  std::fprintf(stderr,
               "usage: payload_capture make KEY-FILE COUNT SIZE > capture.txt\n"
               "       payload_capture requests COUNT SIZE > requests.txt\n"
               "       payload_capture decrypt KEY-FILE CAPTURE [PASSES [THREADS]]\n"
               "       payload_capture cached KEY-FILE CAPTURE [PASSES [THREADS]]\n"
               "       payload_capture stream KEY-FILE CAPTURE [PASSES]\n");
  return 2;
}
