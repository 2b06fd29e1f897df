// The five exported AES functions: thin wrappers that run the context-based
// core (aes_core.h) for the process-wide module state (aes_module_state.h).
//
// A call that is given all it needs (a key, and for CBC an iv) runs on its
// thread's context for its key (aes_key_cache.h) and then publishes what it
// leaves behind. A call that reads the state holds it from its start to its
// end. The state keeps the last key itself rather than its schedule; a call
// that needs the schedule takes it from its own thread's context, which
// expands the key only when that thread last used another one.
#include "crypto/aes.h"

#include <cstring>
#include <type_traits>

#include "crypto/aes_core.h"
#include "crypto/aes_key_cache.h"
#include "crypto/aes_module_state.h"

namespace {

using vandrel::aes::Context;
using vandrel::aes::kBlockSize;
using vandrel::aes::kKeySize;
using vandrel::aes::KeyedContext;
using vandrel::aes::ModuleState;
using vandrel::aes::PublishFullCall;
using vandrel::aes::StateHold;

// What a thread keeps for its calls. One thread-local object, looked up
// once per call: on Android before API level 29 every look-up of a
// thread-local is a function call. Nothing runs when it is destroyed, so
// the look-up needs no guard, which would be a second thread-local to look
// up; the thread's first call registers ThreadEnd, which gives back what
// it holds.
struct CallerThread {
  vandrel::aes::KeyCache keys;
  vandrel::aes::SlotLease lease;
  bool end_registered = false;
  bool ended = false;  // ThreadEnd has run
};

static_assert(std::is_trivially_destructible_v<CallerThread>,
              "a destructor would put a guard in front of every look-up");

thread_local CallerThread t_caller;

void GiveBack(CallerThread& caller) {
  caller.lease.Return();
  caller.keys.Forget();
}

struct ThreadEnd {
  ~ThreadEnd() {
    GiveBack(t_caller);
    t_caller.ended = true;
  }
};

__attribute__((noinline)) void RegisterThreadEnd(CallerThread& caller) {
  [[maybe_unused]] thread_local ThreadEnd end;
  caller.end_registered = true;
}

// The address is taken once, as a value the compiler cannot recompute:
// GCC would otherwise look the thread-local up again at each use.
CallerThread& ThisThread() {
  CallerThread* thread = &t_caller;
  asm("" : "+r"(thread));
  return *thread;
}

// The thread's CallerThread for one call. A call made after the thread's
// ThreadEnd has run (from another thread-local's destructor) gives back
// what it set up there as it returns, so that its slot goes back and its
// key does not stay in the thread's storage.
class Caller {
 public:
  Caller() : thread_(ThisThread()) {
    if (__builtin_expect(!thread_.end_registered, 0)) RegisterThreadEnd(thread_);
  }
  ~Caller() {
    if (__builtin_expect(thread_.ended, 0)) GiveBack(thread_);
  }
  Caller(const Caller&) = delete;
  Caller& operator=(const Caller&) = delete;

  vandrel::aes::KeyCache& keys() const { return thread_.keys; }
  vandrel::aes::SlotLease& lease() const { return thread_.lease; }

 private:
  CallerThread& thread_;
};

// The schedule that the state stands for. Called under a StateHold.
const Context& InstalledContext(const Caller& caller, const ModuleState& state) {
  if (state.has_key) return caller.keys().For(state.key).context;
  static const Context zero{&vandrel::aes::ActiveBackend(), {}};
  return zero;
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
  const Caller caller;
  if (key == nullptr) {
    StateHold hold;
    EcbRun(InstalledContext(caller, hold.state()), input, output, length, encrypt);
    return;
  }
  const KeyedContext& keyed = caller.keys().For(key);
  EcbRun(keyed.context, input, output, length, encrypt);
  PublishFullCall(caller.lease(), keyed.key, nullptr);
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

// The run is a template argument, so that it is compiled into the call.
template <CbcRun run>
void Cbc(uint8_t* output, const uint8_t* input, uint32_t length, const uint8_t* key,
         const uint8_t* iv) {
  const Caller caller;
  if (key != nullptr && iv != nullptr) {
    const KeyedContext& keyed = caller.keys().For(key);
    uint8_t chain[kBlockSize];
    std::memcpy(chain, iv, kBlockSize);
    run(keyed.context, chain, input, output, length);
    PublishFullCall(caller.lease(), keyed.key, chain);
    return;
  }
  StateHold hold;
  ModuleState& state = hold.state();
  if (key != nullptr) {
    std::memcpy(state.key, key, kKeySize);
    state.has_key = true;
  }
  if (iv != nullptr) std::memcpy(state.chain, iv, kBlockSize);
  run(InstalledContext(caller, state), state.chain, input, output, length);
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
  Cbc<CbcEncryptRun>(output, input, length, key, iv);
}

void AES_CBC_decrypt_buffer(uint8_t* output, uint8_t* input, uint32_t length, const uint8_t* key,
                            const uint8_t* iv) {
  Cbc<CbcDecryptRun>(output, input, length, key, iv);
}

const char* AES_backend_name(void) { return vandrel::aes::ActiveBackendName(); }

void AES_CTR_xcrypt_buffer(uint8_t* output, uint8_t* input, uint32_t length, const uint8_t* key,
                           const uint8_t* nonce) {
  uint8_t counter[kBlockSize] = {};
  if (nonce != nullptr) std::memcpy(counter, nonce, kBlockSize);
  const bool run = length > 0 && input != nullptr && output != nullptr;
  const Caller caller;
  if (key == nullptr) {
    StateHold hold;
    const Context& ctx = InstalledContext(caller, hold.state());
    if (run) vandrel::aes::CtrXcrypt(ctx, counter, input, output, length);
    return;
  }
  const KeyedContext& keyed = caller.keys().For(key);
  if (run) vandrel::aes::CtrXcrypt(keyed.context, counter, input, output, length);
  PublishFullCall(caller.lease(), keyed.key, nullptr);
}

}  // extern "C"
