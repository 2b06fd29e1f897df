// The published AES-128 vectors the AES tests run, as hex: FIPS-197
// Appendix C.1 (one block) and NIST SP 800-38A F.2.1/F.2.2 (CBC) and
// F.5.1/F.5.2 (CTR). No GoogleTest: the self-contained 32-bit ARM check
// runs them too.
#ifndef VANDREL_TESTS_SUPPORT_AES_VECTORS_H
#define VANDREL_TESTS_SUPPORT_AES_VECTORS_H

namespace vandrel::test_support::aes_vectors {

enum class Mode { kEcb, kCbc, kCtr };

struct Vector {
  const char* name;
  Mode mode;
  const char* key;
  const char* iv;  // iv for CBC, initial counter for CTR, empty for ECB
  const char* plain;
  const char* cipher;
};

// SP 800-38A's key and four-block plain text, shared by its CBC and CTR
// examples.
inline constexpr char kSp800Key[] = "2b7e151628aed2a6abf7158809cf4f3c";
inline constexpr char kSp800Plain[] =
    "6bc1bee22e409f96e93d7e117393172a"
    "ae2d8a571e03ac9c9eb76fac45af8e51"
    "30c81c46a35ce411e5fbc1191a0a52ef"
    "f69f2445df4f9b17ad2b417be66c3710";

// clang-format off
inline constexpr Vector kFips197C1 = {
    "Fips197AppendixC1", Mode::kEcb, "000102030405060708090a0b0c0d0e0f", "",
    "00112233445566778899aabbccddeeff", "69c4e0d86a7b0430d8cdb78070b4c55a"};

inline constexpr Vector kSp800Cbc = {
    "Sp800_38aF21F22Cbc", Mode::kCbc, kSp800Key, "000102030405060708090a0b0c0d0e0f", kSp800Plain,
    "7649abac8119b246cee98e9b12e9197d"
    "5086cb9b507219ee95db113a917678b2"
    "73bed6b8e3c1743b7116e69e22229516"
    "3ff1caa1681fac09120eca307586e1a7"};

inline constexpr Vector kSp800Ctr = {
    "Sp800_38aF51F52Ctr", Mode::kCtr, kSp800Key, "f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff", kSp800Plain,
    "874d6191b620e3261bef6864990db6ce"
    "9806f66b7970fdff8617187bb9fffdff"
    "5ae4df3edbd5d35e5b4f09020db03eab"
    "1e031dda2fbe03d1792170a0f3009cee"};
// clang-format on

inline constexpr Vector kAll[] = {kFips197C1, kSp800Cbc, kSp800Ctr};

// The counter block after F.5.1's four (#1 to #4 end in feff, ff00, ff01
// and ff02): where a call over the whole plain text leaves the counter.
inline constexpr char kSp800CtrCounterAfter[] = "f0f1f2f3f4f5f6f7f8f9fafbfcfdff03";

}  // namespace vandrel::test_support::aes_vectors

#endif  // VANDREL_TESTS_SUPPORT_AES_VECTORS_H
