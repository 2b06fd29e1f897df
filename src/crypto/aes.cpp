// The five exported AES functions: thin wrappers that run the context-based
// core (aes_core.h) for the process-wide module state.
//
// Each call takes effect at one instant between its start and its end:
// - A call that is given all it needs (a key, and for CBC an iv) reads
//   nothing of the state. It runs on this thread's context for its key
//   (aes_key_cache.h) without the lock, then publishes what it leaves
//   behind, its key and for CBC its chaining value, in one short hold of
//   the lock: that is its instant, and a call that starts after it ends
//   sees both.
// - A call that reads the state (a null key, or a CBC call with a null iv)
//   holds the lock from its start to its end.
// The state keeps the last key itself rather than its schedule; a call that
// needs the schedule takes it from its own thread's context, which expands
// the key only when that thread last used another one.
#include "crypto/aes.h"

#include <cstring>
#include <mutex>

#include "crypto/aes_core.h"
#include "crypto/aes_key_cache.h"
#include "crypto/aes_module_lock.h"

namespace {

using vandrel::aes::Context;
using vandrel::aes::kBlockSize;
using vandrel::aes::kKeySize;

// The cipher module state: the last key given (none before the first, when
// the schedule is all zero) and the CBC chaining value (all zero before the
// first iv). With its lock on a cache line of its own, so that a call that
// takes the lock finds all of it there, and nothing else shares the line.
struct alignas(64) ModuleState {
  vandrel::aes::ModuleLock lock;
  bool has_key = false;
  uint8_t key[kKeySize] = {};
  uint8_t chain[kBlockSize] = {};
};

ModuleState g_state;

// The schedule that the state stands for. Called with the lock held.
const Context& InstalledContext(const ModuleState& state) {
  if (state.has_key) return vandrel::aes::ThreadContext(state.key).context;
  static const Context zero{&vandrel::aes::ActiveBackend(), {}};
  return zero;
}

// Installs the key of a call that read nothing of the state and, when it is
// not null, its chaining value: both at once.
void Publish(const uint8_t* key, const uint8_t* chain) {
  std::lock_guard<vandrel::aes::ModuleLock> hold(g_state.lock);
  std::memcpy(g_state.key, key, kKeySize);
  g_state.has_key = true;
  if (chain != nullptr) std::memcpy(g_state.chain, chain, kBlockSize);
}

// Copies `length` bytes of input to output and transforms the first block
// of output in place.
void EcbRun(const Context& ctx, const uint8_t* input, uint8_t* output, uint32_t length,
            bool encrypt) {
  if (output == nullptr) return;
  if (input != nullptr && input != output && length > 0) std::memmove(output, input, length);
  if (encrypt) {
    vandrel::aes::EncryptBlock(ctx, output, output);
  } else {
    vandrel::aes::DecryptBlock(ctx, output, output);
  }
}

void Ecb(const uint8_t* input, const uint8_t* key, uint8_t* output, uint32_t length,
         bool encrypt) {
  if (key == nullptr) {
    std::lock_guard<vandrel::aes::ModuleLock> hold(g_state.lock);
    EcbRun(InstalledContext(g_state), input, output, length, encrypt);
    return;
  }
  const vandrel::aes::KeyedContext& keyed = vandrel::aes::ThreadContext(key);
  EcbRun(keyed.context, input, output, length, encrypt);
  Publish(keyed.key, nullptr);
}

// CBC encryption from `chain`, which ends as the last whole cipher-text
// block; a final partial block is zero-filled, encrypted and not chained.
void CbcEncryptRun(const Context& ctx, uint8_t* chain, const uint8_t* input, uint8_t* output,
                   uint32_t length) {
  if (length == 0 || input == nullptr || output == nullptr) return;
  const std::size_t whole = length / kBlockSize;
  const std::size_t rest = length % kBlockSize;
  if (whole > 0) vandrel::aes::CbcEncrypt(ctx, chain, input, output, whole);
  if (rest > 0) {
    uint8_t last[kBlockSize] = {};
    std::memcpy(last, input + whole * kBlockSize, rest);
    uint8_t unchained[kBlockSize];
    std::memcpy(unchained, chain, kBlockSize);
    vandrel::aes::CbcEncrypt(ctx, unchained, last, output + whole * kBlockSize, 1);
  }
}

// CBC decryption of the whole blocks from `chain`, which ends as the last
// whole input block.
void CbcDecryptRun(const Context& ctx, uint8_t* chain, const uint8_t* input, uint8_t* output,
                   uint32_t length) {
  const std::size_t whole = length / kBlockSize;
  if (whole == 0 || input == nullptr || output == nullptr) return;
  vandrel::aes::CbcDecrypt(ctx, chain, input, output, whole);
}

using CbcRun = void (*)(const Context&, uint8_t*, const uint8_t*, uint8_t*, uint32_t);

void Cbc(CbcRun run, uint8_t* output, const uint8_t* input, uint32_t length, const uint8_t* key,
         const uint8_t* iv) {
  if (key != nullptr && iv != nullptr) {
    const vandrel::aes::KeyedContext& keyed = vandrel::aes::ThreadContext(key);
    uint8_t chain[kBlockSize];
    std::memcpy(chain, iv, kBlockSize);
    run(keyed.context, chain, input, output, length);
    Publish(keyed.key, chain);
    return;
  }
  std::lock_guard<vandrel::aes::ModuleLock> hold(g_state.lock);
  if (key != nullptr) {
    std::memcpy(g_state.key, key, kKeySize);
    g_state.has_key = true;
  }
  if (iv != nullptr) std::memcpy(g_state.chain, iv, kBlockSize);
  run(InstalledContext(g_state), g_state.chain, input, output, length);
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
  Cbc(CbcEncryptRun, output, input, length, key, iv);
}

void AES_CBC_decrypt_buffer(uint8_t* output, uint8_t* input, uint32_t length, const uint8_t* key,
                            const uint8_t* iv) {
  Cbc(CbcDecryptRun, output, input, length, key, iv);
}

const char* AES_backend_name(void) { return vandrel::aes::ActiveBackendName(); }

void AES_CTR_xcrypt_buffer(uint8_t* output, uint8_t* input, uint32_t length, const uint8_t* key,
                           const uint8_t* nonce) {
  uint8_t counter[kBlockSize] = {};
  if (nonce != nullptr) std::memcpy(counter, nonce, kBlockSize);
  const bool run = length > 0 && input != nullptr && output != nullptr;
  if (key == nullptr) {
    std::lock_guard<vandrel::aes::ModuleLock> hold(g_state.lock);
    if (run) vandrel::aes::CtrXcrypt(InstalledContext(g_state), counter, input, output, length);
    return;
  }
  const vandrel::aes::KeyedContext& keyed = vandrel::aes::ThreadContext(key);
  if (run) vandrel::aes::CtrXcrypt(keyed.context, counter, input, output, length);
  Publish(keyed.key, nullptr);
}

}  // extern "C"
