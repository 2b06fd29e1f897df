// The five exported AES functions: thin wrappers that run the context-based
// core (aes_core.h) on the process-wide module state under one lock.
#include "crypto/aes.h"

#include <cstring>
#include <mutex>

#include "crypto/aes_core.h"

namespace {

using vandrel::aes::kBlockSize;
using vandrel::aes::kKeySize;

// The cipher module state: the schedule of the last key given (all zero
// before the first one), that key, to skip expanding it again, and the CBC
// chaining value (all zero before the first iv).
struct ModuleState {
  std::mutex lock;
  vandrel::aes::Context context;
  uint8_t key[kKeySize] = {};
  bool has_key = false;
  uint8_t chain[kBlockSize] = {};
};

ModuleState g_state;

// Compares without a branch on the bytes themselves.
bool SameKey(const uint8_t* a, const uint8_t* b) {
  unsigned diff = 0;
  for (std::size_t i = 0; i < kKeySize; ++i) diff |= static_cast<unsigned>(a[i] ^ b[i]);
  return diff == 0;
}

// Called with the lock held. A null key keeps the installed schedule.
const vandrel::aes::Backend& Prepare(ModuleState& state, const uint8_t* key) {
  vandrel::aes::Context& ctx = state.context;
  if (ctx.backend == nullptr) ctx.backend = &vandrel::aes::ActiveBackend();
  if (key != nullptr && !(state.has_key && SameKey(state.key, key))) {
    ctx.backend->expand_key(ctx.schedule, key);
    std::memcpy(state.key, key, kKeySize);
    state.has_key = true;
  }
  return *ctx.backend;
}

void Ecb(const uint8_t* input, const uint8_t* key, uint8_t* output, uint32_t length,
         bool encrypt) {
  std::lock_guard<std::mutex> hold(g_state.lock);
  const vandrel::aes::Backend& backend = Prepare(g_state, key);
  if (output == nullptr) return;
  if (input != nullptr && input != output && length > 0) std::memmove(output, input, length);
  if (encrypt) {
    backend.encrypt_block(g_state.context.schedule, output, output);
  } else {
    backend.decrypt_block(g_state.context.schedule, output, output);
  }
}

}  // namespace

extern "C" {

void AES_ECB_encrypt(const uint8_t* input, const uint8_t* key, uint8_t* output, uint32_t length) {
  Ecb(input, key, output, length, true);
}

void AES_ECB_decrypt(const uint8_t* input, const uint8_t* key, uint8_t* output, uint32_t length) {
  Ecb(input, key, output, length, false);
}

void AES_CBC_encrypt_buffer(uint8_t* output, uint8_t* input, uint32_t length, const uint8_t* key,
                            const uint8_t* iv) {
  std::lock_guard<std::mutex> hold(g_state.lock);
  const vandrel::aes::Backend& backend = Prepare(g_state, key);
  if (iv != nullptr) std::memcpy(g_state.chain, iv, kBlockSize);
  if (length == 0 || input == nullptr || output == nullptr) return;
  const std::size_t whole = length / kBlockSize;
  const std::size_t rest = length % kBlockSize;
  const vandrel::aes::Schedule& schedule = g_state.context.schedule;
  if (whole > 0) backend.cbc_encrypt(schedule, g_state.chain, input, output, whole);
  if (rest > 0) {
    // Zero-filled and encrypted, but its ciphertext does not become the
    // chaining value.
    uint8_t last[kBlockSize] = {};
    std::memcpy(last, input + whole * kBlockSize, rest);
    uint8_t chain[kBlockSize];
    std::memcpy(chain, g_state.chain, kBlockSize);
    backend.cbc_encrypt(schedule, chain, last, output + whole * kBlockSize, 1);
  }
}

void AES_CBC_decrypt_buffer(uint8_t* output, uint8_t* input, uint32_t length, const uint8_t* key,
                            const uint8_t* iv) {
  std::lock_guard<std::mutex> hold(g_state.lock);
  const vandrel::aes::Backend& backend = Prepare(g_state, key);
  if (iv != nullptr) std::memcpy(g_state.chain, iv, kBlockSize);
  const std::size_t whole = length / kBlockSize;
  if (whole == 0 || input == nullptr || output == nullptr) return;
  backend.cbc_decrypt(g_state.context.schedule, g_state.chain, input, output, whole);
}

const char* AES_backend_name(void) { return vandrel::aes::ActiveBackendName(); }

void AES_CTR_xcrypt_buffer(uint8_t* output, uint8_t* input, uint32_t length, const uint8_t* key,
                           const uint8_t* nonce) {
  std::lock_guard<std::mutex> hold(g_state.lock);
  const vandrel::aes::Backend& backend = Prepare(g_state, key);
  if (length == 0 || input == nullptr || output == nullptr) return;
  uint8_t counter[kBlockSize] = {};
  if (nonce != nullptr) std::memcpy(counter, nonce, kBlockSize);
  backend.ctr_xcrypt(g_state.context.schedule, counter, input, output, length);
}

}  // extern "C"
