// Another native library of the app, with a static C++ library of its own
// (linked in and hidden, as c++_static does), which uses libvandrel.so only
// through its C functions, from many threads at once: the CBC vectors of
// NIST SP 800-38A F.2.1 and F.2.2 and the ECB block of FIPS-197 C.1.
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "crypto/aes.h"

namespace {

constexpr uint8_t kKey[16] = {0x2b, 0x7e, 0x15, 0x16, 0x28, 0xae, 0xd2, 0xa6,
                              0xab, 0xf7, 0x15, 0x88, 0x09, 0xcf, 0x4f, 0x3c};
constexpr uint8_t kIv[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07,
                             0x08, 0x09, 0x0a, 0x0b, 0x0c, 0x0d, 0x0e, 0x0f};
constexpr uint8_t kPlain[64] = {
    0x6b, 0xc1, 0xbe, 0xe2, 0x2e, 0x40, 0x9f, 0x96, 0xe9, 0x3d, 0x7e, 0x11, 0x73, 0x93, 0x17, 0x2a,
    0xae, 0x2d, 0x8a, 0x57, 0x1e, 0x03, 0xac, 0x9c, 0x9e, 0xb7, 0x6f, 0xac, 0x45, 0xaf, 0x8e, 0x51,
    0x30, 0xc8, 0x1c, 0x46, 0xa3, 0x5c, 0xe4, 0x11, 0xe5, 0xfb, 0xc1, 0x19, 0x1a, 0x0a, 0x52, 0xef,
    0xf6, 0x9f, 0x24, 0x45, 0xdf, 0x4f, 0x9b, 0x17, 0xad, 0x2b, 0x41, 0x7b, 0xe6, 0x6c, 0x37, 0x10};
constexpr uint8_t kCipher[64] = {
    0x76, 0x49, 0xab, 0xac, 0x81, 0x19, 0xb2, 0x46, 0xce, 0xe9, 0x8e, 0x9b, 0x12, 0xe9, 0x19, 0x7d,
    0x50, 0x86, 0xcb, 0x9b, 0x50, 0x72, 0x19, 0xee, 0x95, 0xdb, 0x11, 0x3a, 0x91, 0x76, 0x78, 0xb2,
    0x73, 0xbe, 0xd6, 0xb8, 0xe3, 0xc1, 0x74, 0x3b, 0x71, 0x16, 0xe6, 0x9e, 0x22, 0x22, 0x95, 0x16,
    0x3f, 0xf1, 0xca, 0xa1, 0x68, 0x1f, 0xac, 0x09, 0x12, 0x0e, 0xca, 0x30, 0x75, 0x86, 0xe1, 0xa7};
// FIPS-197 C.1: key 00..0f, plaintext 00112233...ff.
constexpr uint8_t kEcbKey[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07,
                                 0x08, 0x09, 0x0a, 0x0b, 0x0c, 0x0d, 0x0e, 0x0f};
constexpr uint8_t kEcbPlain[16] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                                   0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff};
constexpr uint8_t kEcbCipher[16] = {0x69, 0xc4, 0xe0, 0xd8, 0x6a, 0x7b, 0x04, 0x30,
                                    0xd8, 0xcd, 0xb7, 0x80, 0x70, 0xb4, 0xc5, 0x5a};

// What went wrong in one thread, as this library's own std::string.
std::string RunRounds(int rounds) {
  std::string failure;
  for (int round = 0; round < rounds && failure.empty(); ++round) {
    uint8_t input[64];
    uint8_t output[64];
    std::memcpy(input, kPlain, sizeof input);
    AES_CBC_encrypt_buffer(output, input, sizeof input, kKey, kIv);
    if (std::memcmp(output, kCipher, sizeof output) != 0) failure = "CBC encryption";
    std::memcpy(input, kCipher, sizeof input);
    AES_CBC_decrypt_buffer(output, input, sizeof input, kKey, kIv);
    if (failure.empty() && std::memcmp(output, kPlain, sizeof output) != 0)
      failure = "CBC decryption";
    uint8_t block[16];
    AES_ECB_encrypt(kEcbPlain, kEcbKey, block, sizeof block);
    if (failure.empty() && std::memcmp(block, kEcbCipher, sizeof block) != 0)
      failure = "ECB encryption";
    if (!failure.empty())
      failure += " differs from the published vector in round " + std::to_string(round);
  }
  return failure;
}

}  // namespace

// Runs `rounds` rounds on each of `threads` threads at once; writes the first
// failure (or "") into `message` (`size` bytes) and returns the number of
// threads that failed.
extern "C" __attribute__((visibility("default"))) int second_library_run(int threads, int rounds,
                                                                         char* message,
                                                                         size_t size) {
  std::vector<std::string> failures(static_cast<size_t>(threads));
  std::vector<std::thread> pool;
  for (size_t i = 0; i < failures.size(); ++i) {
    pool.emplace_back([&failures, i, rounds] { failures[i] = RunRounds(rounds); });
  }
  for (std::thread& thread : pool) thread.join();
  int failed = 0;
  std::string first;
  for (const std::string& failure : failures) {
    if (failure.empty()) continue;
    if (failed++ == 0) first = failure;
  }
  if (size > 0) {
    const size_t length = first.size() < size - 1 ? first.size() : size - 1;
    std::memcpy(message, first.data(), length);
    message[length] = '\0';
  }
  return failed;
}
