// The one place that chooses the AES back end, and the once-off CBC helpers.
#include "crypto/aes_core.h"

#include <android/log.h>

#include <cstdlib>
#include <cstring>

#include "codec/hex_core.h"
#include "vandrel_log_tag.h"

// Whether the target's baseline has vperm's shuffles (aes_backend.h): an
// Android ABI (src/crypto/CMakeLists.txt defines VANDREL_AES_ANDROID_ABI
// there) that always has them, or 32-bit ARM code compiled for NEON
// throughout. Decided in this file, which is built with the baseline's own
// flags (aes_vperm.cpp gets NEON on 32-bit ARM whatever the baseline).
#if defined(VANDREL_AES_ANDROID_ABI) &&                                  \
    (defined(__aarch64__) || defined(__x86_64__) || defined(__i386__) || \
     (defined(__arm__) && defined(__ARM_NEON)))
#define VANDREL_AES_VPERM_IN_BASELINE 1
#else
#define VANDREL_AES_VPERM_IN_BASELINE 0
#endif

namespace vandrel::aes {
namespace {

#if VANDREL_AES_VPERM_IN_BASELINE
// vperm is the last resort: a CPU without its shuffles lacks what the ABI
// promises and cannot run the rest of this build either.
const Backend& LastResort() { return *VpermBackend(); }
#else
const Backend* Portable() { return &PortableBackend(); }
const Backend& LastResort() { return PortableBackend(); }
#endif

// Every back end this build may hold, in order of preference (the trade-offs
// are in aes_backend.h). Each gives null where this build or CPU lacks it,
// except the last, which is always there.
constexpr const Backend* (*kPreference[])() = {AesNiBackend, Armv8Backend, VpermBackend,
#if !VANDREL_AES_VPERM_IN_BASELINE
                                               Portable
#endif
};

const Backend& Automatic() {
  for (const auto available : kPreference) {
    if (const Backend* b = available()) return *b;
  }
  return LastResort();
}

// A name the build or CPU lacks is said once, so that a forced choice that
// did not happen is not taken for one that did.
void ReportUnusable(const char* wanted, const Backend& chosen) {
  char usable[64] = "";
  for (const auto available : kPreference) {
    if (const Backend* b = available()) {
      if (usable[0] != '\0') std::strncat(usable, ", ", sizeof usable - std::strlen(usable) - 1);
      std::strncat(usable, b->name, sizeof usable - std::strlen(usable) - 1);
    }
  }
  __android_log_print(
      ANDROID_LOG_WARN, kLogTag,
      "VANDREL_AES_BACKEND=%s is not a back end of this build and CPU (%s, or auto); "
      "using %s",
      wanted, usable, chosen.name);
}

const Backend& Choose() {
  const char* wanted = std::getenv("VANDREL_AES_BACKEND");
  if (wanted == nullptr || *wanted == '\0' || std::strcmp(wanted, "auto") == 0) return Automatic();
  if (const Backend* b = FindBackend(wanted)) return *b;
  const Backend& chosen = Automatic();
  ReportUnusable(wanted, chosen);
  return chosen;
}

}  // namespace

const Backend& ActiveBackend() {
  static const Backend& chosen = Choose();
  return chosen;
}

const char* ActiveBackendName() { return ActiveBackend().name; }

std::vector<const Backend*> UsableBackends() {
  const Backend* active = &ActiveBackend();
  std::vector<const Backend*> all{active};
  for (const auto available : kPreference) {
    const Backend* b = available();
    if (b != nullptr && b != active) all.push_back(b);
  }
  return all;
}

const Backend* FindBackend(const char* name) {
  if (name == nullptr) return nullptr;
  for (const auto available : kPreference) {
    const Backend* b = available();
    if (b != nullptr && std::strcmp(name, b->name) == 0) return b;
  }
  return nullptr;
}

void Wipe(Context& ctx) {
  volatile uint64_t* words = ctx.schedule.words;
  for (std::size_t i = 0; i < sizeof ctx.schedule.words / sizeof *words; ++i) words[i] = 0;
}

void WipeKey(uint8_t* key) {
  volatile uint8_t* bytes = key;
  for (std::size_t i = 0; i < kKeySize; ++i) bytes[i] = 0;
}

void CbcEncryptToHexInPlace(const Context& ctx, uint8_t* iv, uint8_t* buffer, std::size_t blocks) {
  const std::size_t length = blocks * kBlockSize;
  if (ctx.backend->cbc_encrypt_to_hex != nullptr) {
    // The plain text moves to the upper half, so the digits written from
    // the start end before every block still to be read.
    uint8_t* const plain = buffer + length;
    if (length > 0) std::memcpy(plain, buffer, length);
    ctx.backend->cbc_encrypt_to_hex(ctx.schedule, iv, plain, reinterpret_cast<char*>(buffer),
                                    blocks);
    return;
  }
  ctx.backend->cbc_encrypt(ctx.schedule, iv, buffer, buffer, blocks);
  HexEncodeInPlace(buffer, length);
}

namespace {

// One-off CBC over whole blocks with a context of the call's own, wiped after.
template <typename Mode>
void CbcOnce(Mode mode, const uint8_t* key, const uint8_t* iv, const uint8_t* in, uint8_t* out,
             std::size_t length) {
  Context ctx;
  ExpandKey(ctx, key);
  uint8_t chain[kBlockSize];
  std::memcpy(chain, iv, kBlockSize);
  mode(ctx, chain, in, out, length / kBlockSize);
  Wipe(ctx);
}

}  // namespace

void CbcEncryptOnce(const uint8_t* key, const uint8_t* iv, const uint8_t* in, uint8_t* out,
                    std::size_t length) {
  CbcOnce(CbcEncrypt, key, iv, in, out, length);
}

void CbcDecryptOnce(const uint8_t* key, const uint8_t* iv, const uint8_t* in, uint8_t* out,
                    std::size_t length) {
  CbcOnce(CbcDecrypt, key, iv, in, out, length);
}

void CbcEncryptToHexInPlaceOnce(const uint8_t* key, const uint8_t* iv, uint8_t* buffer,
                                std::size_t length) {
  CbcOnce([](const Context& ctx, uint8_t* chain, const uint8_t*, uint8_t* out,
             std::size_t blocks) { CbcEncryptToHexInPlace(ctx, chain, out, blocks); },
          key, iv, buffer, buffer, length);
}

}  // namespace vandrel::aes
