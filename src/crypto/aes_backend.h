// The seam between the AES-128 core and its back ends.
//
// A back end is a table of plain functions over an expanded key in its own
// layout. Each variant lives in a file of its own and is chosen once, in
// aes_core.cpp, by the first of this order that the build and CPU have:
//
//   name      file           speed                        constant time  chosen where
//   aesni     aes_x86ni.cpp  OpenSSL's own                yes            x86 with AES-NI and SSSE3
//   armv8     aes_armv8.cpp  the ARM equivalent           yes            ARM CPUs reporting AES
//   vperm     aes_vperm.cpp  near OpenSSL's code without  yes            no AES instructions;
//                            AES-NI                                      SSSE3 or NEON
//   portable  aes_ct64.cpp   the slowest: bitsliced C++   yes            the last resort; never on
//                                                                        Android's arm64-v8a, x86,
//                                                                        x86_64, or armeabi-v7a
//                                                                        built with NEON
//
// (docs/benchmarks.md has the figures.)
//
// Those Android ABIs always have vperm's shuffles (NEON on arm64-v8a, SSSE3
// on x86 and x86_64; armeabi-v7a code compiled for NEON throughout cannot
// run without it anyway), so there vperm is the chooser's last resort and
// nothing refers to the portable back end, which the linker then leaves out
// of the library. It stays built for the tests, which use it as a reference.
//
// This header has no inline code on purpose: back-end files are built with
// their own instruction-set flags, and must not emit copies of shared inline
// functions that other files might end up using.
#ifndef VANDREL_CRYPTO_AES_BACKEND_H
#define VANDREL_CRYPTO_AES_BACKEND_H

#include <cstddef>
#include <cstdint>

// Unrolls the next loop completely, so that its arrays of blocks stay in
// registers (the library is built at -O2, which does not always do so).
#define VANDREL_UNROLL _Pragma("GCC unroll 16")

namespace vandrel::aes {

// An expanded AES-128 key in the layout of the back end that made it: room
// for the largest one (two sets, for encryption and decryption, of eleven
// bitsliced round keys of 64 bytes). All zero bytes mean all-zero round keys
// in every layout.
struct alignas(16) Schedule {
  uint64_t words[176];
};

// Blocks are 16 bytes. `in` and `out` are either the same buffer or do not
// overlap at all.
struct Backend {
  const char* name;
  // FIPS-197 KeyExpansion of a 16-byte key.
  void (*expand_key)(Schedule& schedule, const uint8_t* key);
  void (*encrypt_block)(const Schedule& schedule, const uint8_t* in, uint8_t* out);
  void (*decrypt_block)(const Schedule& schedule, const uint8_t* in, uint8_t* out);
  // CBC over `blocks` whole blocks; `iv` ends as the last ciphertext block.
  void (*cbc_encrypt)(const Schedule& schedule, uint8_t* iv, const uint8_t* in, uint8_t* out,
                      std::size_t blocks);
  void (*cbc_decrypt)(const Schedule& schedule, uint8_t* iv, const uint8_t* in, uint8_t* out,
                      std::size_t blocks);
  // CTR over `length` bytes with a 128-bit big-endian counter that wraps;
  // `counter` ends advanced once per block begun (a final partial block uses
  // the first bytes of its keystream block).
  void (*ctr_xcrypt)(const Schedule& schedule, uint8_t* counter, const uint8_t* in, uint8_t* out,
                     std::size_t length);
  // CBC encryption over `blocks` whole blocks, each cipher block written at
  // `hex` as its 32 lower-case hex digits, in the shadow of the next block's
  // rounds; `iv` ends as the last cipher block. `in` lies apart from the
  // digits or at least 16 * blocks bytes after `hex`, so that no digits
  // reach a block not read yet. Null where the back end has no such road.
  void (*cbc_encrypt_to_hex)(const Schedule& schedule, uint8_t* iv, const uint8_t* in, char* hex,
                             std::size_t blocks);
};

// Bitsliced and constant-time; usable everywhere.
const Backend& PortableBackend();
// AES-NI; null unless built for x86 and the CPU has AES-NI and SSSE3.
const Backend* AesNiBackend();
// ARMv8 Cryptography Extensions; null unless built for ARM with them and the
// CPU reports its AES instructions.
const Backend* Armv8Backend();
// Byte shuffles (SSSE3, ARM NEON), constant-time; null unless built for x86
// with a CPU that has SSSE3, for AArch64, or for 32-bit ARM with NEON on a
// CPU that has it.
const Backend* VpermBackend();

}  // namespace vandrel::aes

#endif  // VANDREL_CRYPTO_AES_BACKEND_H
