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

#include <pthread.h>

#include <cstring>
#include <new>
#include <optional>
#include <type_traits>

#include "crypto/aes_core.h"
#include "crypto/aes_key_cache.h"
#include "crypto/aes_module_state.h"

namespace {

using vandrel::aes::Context;
using vandrel::aes::kBlockSize;
using vandrel::aes::KeyedContext;
using vandrel::aes::kKeySize;
using vandrel::aes::ModuleState;
using vandrel::aes::PublishFullCall;
using vandrel::aes::StateHold;

// Where a thread keeps what it holds for its calls. With ELF thread-locals
// it is one thread_local object; below Android API level 29 a thread_local
// is emulated, each look-up a call of __emutls_get_address, which calls
// pthread_getspecific itself: there the object sits behind a pthread key of
// its own, so a call costs one pthread_getspecific (VANDREL_AES_THREAD_KEY,
// which a build may also set to 1 or 0 itself).
#if !defined(VANDREL_AES_THREAD_KEY)
#if defined(__ANDROID__) && defined(__ANDROID_API__) && __ANDROID_API__ < 29
#define VANDREL_AES_THREAD_KEY 1
#else
#define VANDREL_AES_THREAD_KEY 0
#endif
#endif

// What a thread keeps for its calls, looked up once per call. Nothing runs
// when it is destroyed, so the thread_local needs no guard, which would be
// a second look-up; the thread's first call registers ThreadEnd, which gives
// back what it holds (the key's destructor does so on the other road).
struct CallerThread {
  vandrel::aes::KeyCache keys;
  vandrel::aes::SlotLease lease;
  bool end_registered = false;
  bool ended = false;  // given back at the thread's end: each call gives back what it sets up
};

static_assert(std::is_trivially_destructible_v<CallerThread>,
              "a destructor would put a guard in front of every look-up");

void GiveBack(CallerThread& caller) {
  caller.lease.Return();
  caller.keys.Forget();
}

#if VANDREL_AES_THREAD_KEY

// Stands in the key's value once the thread's CallerThread is given back,
// so that a call from a later destructor keeps nothing for the thread.
char g_ended_mark;

struct ThreadKey {
  pthread_key_t key;
  bool usable;
};

void EndThread(void* value);

ThreadKey MakeThreadKey() {
  ThreadKey made{};
  made.usable = pthread_key_create(&made.key, EndThread) == 0;
  return made;
}

// Made as the library is loaded, so that a call reads it without a guard;
// before that (a call from another static initializer) it is not usable
// and the call keeps its own. Never deleted: an Android app does not unload
// its native libraries, and threads may still call at the process's exit.
const ThreadKey g_caller_key = MakeThreadKey();

// The mark stays for the rest of the round, whose later destructors may
// still call, and makes this run once more in the next round, which leaves
// it off: setting it each time would run this in every round the C library
// makes, also after tools such as ThreadSanitizer have let the thread go.
void EndThread(void* value) {
  if (value == &g_ended_mark) return;
  auto* thread = static_cast<CallerThread*>(value);
  GiveBack(*thread);
  delete thread;
  pthread_setspecific(g_caller_key.key, &g_ended_mark);
}

// The thread's first call: null when the key or the memory is not there,
// and the call then keeps its own.
__attribute__((noinline)) CallerThread* NewThreadCaller(const ThreadKey& key) {
  auto* thread = new (std::nothrow) CallerThread;
  if (thread != nullptr && pthread_setspecific(key.key, thread) != 0) {
    delete thread;
    thread = nullptr;
  }
  return thread;
}

// The thread's CallerThread, or null when the call has to keep its own.
CallerThread* ThreadCaller() {
  const ThreadKey& key = g_caller_key;
  if (__builtin_expect(!key.usable, 0)) return nullptr;
  void* value = pthread_getspecific(key.key);
  if (__builtin_expect(value == nullptr, 0)) return NewThreadCaller(key);
  if (__builtin_expect(value == &g_ended_mark, 0)) return nullptr;
  return static_cast<CallerThread*>(value);
}

#else

thread_local CallerThread t_caller;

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
CallerThread* ThreadCaller() {
  CallerThread* thread = &t_caller;
  asm("" : "+r"(thread));
  if (__builtin_expect(!thread->end_registered, 0)) RegisterThreadEnd(*thread);
  return thread;
}

#endif

// The thread's CallerThread for one call. A call made after the thread's
// end (from a destructor that runs later) gives back what it set up there
// as it returns, so that its slot goes back and its key does not stay in
// the thread's storage. On the key's road a thread that has nothing to keep
// (after its end, or without the key or the memory) lends the call a
// CallerThread of the call's own for that.
class Caller {
 public:
#if VANDREL_AES_THREAD_KEY
  Caller() : thread_(ThreadCaller()) {
    if (__builtin_expect(thread_ == nullptr, 0)) thread_ = Own();
  }
#else
  Caller() : thread_(ThreadCaller()) {}
#endif
  ~Caller() {
    if (__builtin_expect(thread_->ended, 0)) GiveBack(*thread_);
  }
  Caller(const Caller&) = delete;
  Caller& operator=(const Caller&) = delete;

  vandrel::aes::KeyCache& keys() const { return thread_->keys; }
  vandrel::aes::SlotLease& lease() const { return thread_->lease; }

 private:
  CallerThread* thread_;
#if VANDREL_AES_THREAD_KEY
  // Out of line, so that the common path stays small enough to inline.
  __attribute__((noinline)) CallerThread* Own() {
    own_.emplace();
    own_->ended = true;
    return &*own_;
  }

  std::optional<CallerThread> own_;
#endif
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

void Ecb(const uint8_t* input, const uint8_t* key, uint8_t* output, uint32_t length, bool encrypt) {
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
