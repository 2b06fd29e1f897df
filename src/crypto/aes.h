/* AES-128 (FIPS-197) in ECB, CBC and CTR mode over caller buffers.
 *
 * The module keeps one process-wide key schedule and one CBC chaining value
 * between calls: a CBC call with a null key uses the schedule of the last key
 * given, and one with a null iv continues the chain where the previous CBC
 * call stopped, so a long message can be processed in several calls. Each
 * call from any thread takes effect as if it ran alone at one instant
 * between its start and its end, so a call that starts after another has
 * ended continues from that call's state, and a call never pairs one
 * call's key with another's chain. (Chains of calls from several threads
 * still interleave.) Calls that pass their key, and for CBC their iv, run
 * side by side; calls that read the state take turns.
 *
 * Before the first key the schedule is all zero, and before the first iv
 * so is the chaining value. A null key in the ECB and CTR functions keeps
 * the installed schedule too, and a null nonce counts from zero; null
 * buffers make a call do nothing beyond installing its key and iv.
 *
 * Keys, ivs and nonces are 16 bytes. All buffers are the caller's. Each
 * thread keeps the schedule of the last key it used in storage of its own
 * (set up at its first call, wiped when it ends), and a slot for what its
 * calls leave (set up at its first call that passes its key, wiped when it
 * ends and then kept for a thread to come); beyond these no call
 * allocates. Plain C: callable from C and C++. */
#ifndef VANDREL_CRYPTO_AES_H
#define VANDREL_CRYPTO_AES_H

#include <stdint.h>

#include "vandrel_export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Copies `length` bytes of input to output (output holds at least 16 and at
 * least `length` bytes), installs `key`, then encrypts the first 16 bytes of
 * output in place. Bytes from 16 on are left as copied. */
VANDREL_API void AES_ECB_encrypt(const uint8_t* input, const uint8_t* key, uint8_t* output,
                                 uint32_t length);
/* As AES_ECB_encrypt, with the inverse cipher. */
VANDREL_API void AES_ECB_decrypt(const uint8_t* input, const uint8_t* key, uint8_t* output,
                                 uint32_t length);

/* CBC encryption of `length` bytes. Output holds `length` rounded up to 16
 * and may be the input itself. A final partial block is zero-filled,
 * encrypted and not chained. A null key keeps the installed schedule, a null
 * iv the chaining value of the previous CBC call. */
VANDREL_API void AES_CBC_encrypt_buffer(uint8_t* output, uint8_t* input, uint32_t length,
                                        const uint8_t* key, const uint8_t* iv);
/* CBC decryption of the whole blocks of `length` bytes into output (which
 * does not overlap input); bytes of a final partial block are neither read
 * nor written. Null key and iv as for encryption. */
VANDREL_API void AES_CBC_decrypt_buffer(uint8_t* output, uint8_t* input, uint32_t length,
                                        const uint8_t* key, const uint8_t* iv);

/* CTR encryption or decryption (the same operation) of `length` bytes with
 * a 128-bit big-endian counter that starts at `nonce` and wraps. Output may
 * be the input itself. Installs `key`; the chaining value is untouched and
 * the caller's nonce is not changed. */
VANDREL_API void AES_CTR_xcrypt_buffer(uint8_t* output, uint8_t* input, uint32_t length,
                                       const uint8_t* key, const uint8_t* nonce);

/* The back end this process runs the functions above with: "aesni",
 * "armv8", "vperm" or "portable". It is chosen once, at the first use, from
 * the CPU's features; the environment variable VANDREL_AES_BACKEND names
 * another ("auto" or unset: the automatic choice), and a name this build or
 * CPU lacks is reported once to the system log and the automatic choice
 * taken instead. */
VANDREL_API const char* AES_backend_name(void);

#ifdef __cplusplus
}
#endif

#endif /* VANDREL_CRYPTO_AES_H */
