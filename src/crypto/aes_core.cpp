// The one place that chooses the AES back end, and the once-off CBC helpers.
#include "crypto/aes_core.h"

#include <cstdlib>
#include <cstring>

namespace vandrel::aes {
namespace {

// Back ends with AES instructions, in order of preference. Without them the
// byte-shuffle back end comes next, and the portable one, always there,
// last.
std::vector<const Backend*> HardwareBackends() {
  std::vector<const Backend*> found;
  if (const Backend* b = AesNiBackend()) found.push_back(b);
  if (const Backend* b = Armv8Backend()) found.push_back(b);
  return found;
}

const Backend& Choose() {
  const char* wanted = std::getenv("VANDREL_AES_BACKEND");
  if (wanted != nullptr && *wanted != '\0' && std::strcmp(wanted, "auto") != 0) {
    if (const Backend* b = FindBackend(wanted)) return *b;
  }
  const std::vector<const Backend*> hardware = HardwareBackends();
  if (!hardware.empty()) return *hardware.front();
  if (const Backend* b = VpermBackend()) return *b;
  return PortableBackend();
}

}  // namespace

const Backend& ActiveBackend() {
  static const Backend& chosen = Choose();
  return chosen;
}

const char* ActiveBackendName() { return ActiveBackend().name; }

std::vector<const Backend*> UsableBackends() {
  std::vector<const Backend*> all = HardwareBackends();
  if (const Backend* b = VpermBackend()) all.push_back(b);
  all.push_back(&PortableBackend());
  const Backend* active = &ActiveBackend();
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (all[i] == active) {
      all.erase(all.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
  }
  all.insert(all.begin(), active);
  return all;
}

const Backend* FindBackend(const char* name) {
  if (name == nullptr) return nullptr;
  if (std::strcmp(name, PortableBackend().name) == 0) return &PortableBackend();
  for (const Backend* b : HardwareBackends()) {
    if (std::strcmp(name, b->name) == 0) return b;
  }
  const Backend* vperm = VpermBackend();
  if (vperm != nullptr && std::strcmp(name, vperm->name) == 0) return vperm;
  return nullptr;
}

void Wipe(Context& ctx) {
  volatile uint64_t* words = ctx.schedule.words;
  for (std::size_t i = 0; i < sizeof ctx.schedule.words / sizeof *words; ++i) words[i] = 0;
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

}  // namespace vandrel::aes
