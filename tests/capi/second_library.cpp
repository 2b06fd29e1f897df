// Another native library of the game, with a C++ library of its own linked
// statically (-static-libstdc++, as c++_static on Android): nothing of
// C++ crosses to libvandrel.so, only the C interface. Its threads (its own
// std::thread) seal and open at once and check every text.
#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "capi/vandrel.h"

namespace {

const std::string kKey = "0123456789abcdef";

std::string Take(char* text, size_t length) {
  const std::unique_ptr<char, decltype(&vandrel_free)> owned(text, &vandrel_free);
  return text != nullptr ? std::string(text, length) : std::string();
}

bool RoundTrip(int thread, int round) {
  const std::string tail =
      "\"i\":" + std::to_string(round) + ",\"t\":" + std::to_string(thread) + "}";
  const std::string request = "{" + tail;
  char* text = nullptr;
  size_t length = 0;
  if (vandrel_seal(kKey.data(), kKey.size(), request.data(), request.size(), &text, &length) !=
      VANDREL_OK) {
    return false;
  }
  const std::string sealed = Take(text, length);
  if (vandrel_open(kKey.data(), kKey.size(), sealed.data(), sealed.size(), &text, &length) !=
      VANDREL_OK) {
    return false;
  }
  return Take(text, length) == "{\"common\":{\"from\":\"second\"}," + tail;
}

}  // namespace

// Runs `threads` threads of `rounds` round trips each; the number of round
// trips that failed.
extern "C" __attribute__((visibility("default"))) int second_library_run(int threads, int rounds) {
  static const char kName[] = "from";
  static const char kValue[] = "second";
  if (vandrel_set_param(kName, sizeof kName - 1, kValue, sizeof kValue - 1) != VANDREL_OK)
    return -1;
  std::atomic<int> failed{0};
  std::vector<std::thread> running;
  for (int t = 0; t < threads; ++t) {
    running.emplace_back([t, rounds, &failed] {
      for (int i = 0; i < rounds; ++i) {
        if (!RoundTrip(t, i)) ++failed;
      }
    });
  }
  for (std::thread& thread : running) thread.join();
  return failed.load();
}
