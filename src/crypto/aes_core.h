// The context-based AES-128 core under the exported functions of aes.h.
//
// A Context is one expanded key in the layout of one back end; the calls on
// it keep no other state, take no lock and never allocate, so any number of
// threads may use contexts of their own at once (or share one read-only).
// The back end is chosen once per process from the CPU's features; the
// environment variable VANDREL_AES_BACKEND ("auto", the default, "portable",
// "aesni", "armv8" or "vperm") overrides the choice when it is read, at the
// first use. The automatic choice is the AES instructions, else the byte
// shuffles of vperm, else the bitsliced portable back end, which Android
// builds whose ABI always has vperm's shuffles do not offer (aes_backend.h).
// A named back end that this build or CPU lacks falls back to the automatic
// choice, which is said once to the system log.
//
// Blocks, keys, ivs and counters are 16 bytes. `in` and `out` are either the
// same buffer or do not overlap.
#ifndef VANDREL_CRYPTO_AES_CORE_H
#define VANDREL_CRYPTO_AES_CORE_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "crypto/aes_backend.h"

namespace vandrel::aes {

inline constexpr std::size_t kBlockSize = 16;
inline constexpr std::size_t kKeySize = 16;

struct Context {
  // Null until a key is installed; ExpandKey sets it.
  const Backend* backend = nullptr;
  Schedule schedule = {};
};

// The back end chosen for this process.
const Backend& ActiveBackend();
// Its name: "portable", "aesni", "armv8" or "vperm".
const char* ActiveBackendName();
// Every back end this build and CPU can run, the active one first: tests run
// each of them through the same cases.
std::vector<const Backend*> UsableBackends();
// The back end of that name, or null when this build or CPU lacks it.
const Backend* FindBackend(const char* name);

// Installs `key` in `ctx`, expanded by `backend`.
inline void ExpandKey(Context& ctx, const uint8_t* key, const Backend& backend) {
  ctx.backend = &backend;
  backend.expand_key(ctx.schedule, key);
}
inline void ExpandKey(Context& ctx, const uint8_t* key) { ExpandKey(ctx, key, ActiveBackend()); }

// Overwrites the key schedule with zeros in a way the compiler keeps.
void Wipe(Context& ctx);
// The same for a key (kKeySize bytes) kept outside a context.
void WipeKey(uint8_t* key);

// The calls below need a context with a key installed.
inline void EncryptBlock(const Context& ctx, const uint8_t* in, uint8_t* out) {
  ctx.backend->encrypt_block(ctx.schedule, in, out);
}
inline void DecryptBlock(const Context& ctx, const uint8_t* in, uint8_t* out) {
  ctx.backend->decrypt_block(ctx.schedule, in, out);
}
// CBC over `blocks` whole blocks; `iv` ends as the last ciphertext block, so
// a following call continues the chain.
inline void CbcEncrypt(const Context& ctx, uint8_t* iv, const uint8_t* in, uint8_t* out,
                       std::size_t blocks) {
  ctx.backend->cbc_encrypt(ctx.schedule, iv, in, out, blocks);
}
inline void CbcDecrypt(const Context& ctx, uint8_t* iv, const uint8_t* in, uint8_t* out,
                       std::size_t blocks) {
  ctx.backend->cbc_decrypt(ctx.schedule, iv, in, out, blocks);
}
// CBC over the `blocks` whole blocks at `buffer`, written over it as the
// lower-case hex digits of the cipher text, 32 bytes a block: the buffer has
// room for 32 * blocks bytes. `iv` ends as the last cipher block.
void CbcEncryptToHexInPlace(const Context& ctx, uint8_t* iv, uint8_t* buffer, std::size_t blocks);
// CTR over `length` bytes, counter as a 128-bit big-endian number that wraps
// from all ff to all zero; `counter` ends advanced once per block begun.
inline void CtrXcrypt(const Context& ctx, uint8_t* counter, const uint8_t* in, uint8_t* out,
                      std::size_t length) {
  ctx.backend->ctr_xcrypt(ctx.schedule, counter, in, out, length);
}

// CBC encryption or decryption of the whole blocks of `length` bytes under
// `key` and `iv`, with a context of the call's own: no shared state and no
// lock, so calls from several threads run side by side. Bytes after the
// last whole block are neither read nor written; `iv` is not changed.
void CbcEncryptOnce(const uint8_t* key, const uint8_t* iv, const uint8_t* in, uint8_t* out,
                    std::size_t length);
void CbcDecryptOnce(const uint8_t* key, const uint8_t* iv, const uint8_t* in, uint8_t* out,
                    std::size_t length);
// CbcEncryptToHexInPlace of the whole blocks of `length` bytes in the same
// way, the buffer having room for 2 * length bytes.
void CbcEncryptToHexInPlaceOnce(const uint8_t* key, const uint8_t* iv, uint8_t* buffer,
                                std::size_t length);

}  // namespace vandrel::aes

#endif  // VANDREL_CRYPTO_AES_CORE_H
