/* A C program of another project: the AES functions of the installed
 * libvandrel.so, checked against FIPS-197 Appendix C.1 and NIST SP 800-38A
 * (F.2.1, F.2.2, F.5.1). */
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "crypto/aes.h"
#include "vandrel_version.h"

static int failures = 0;

static void hex_to_bytes(const char* hex, uint8_t* out, size_t count) {
  size_t i;
  for (i = 0; i < count; ++i) {
    unsigned value = 0;
    sscanf(hex + 2 * i, "%2x", &value);
    out[i] = (uint8_t)value;
  }
}

static void expect(const char* name, const uint8_t* got, const char* hex, size_t count) {
  uint8_t want[64];
  hex_to_bytes(hex, want, count);
  if (memcmp(got, want, count) != 0) {
    fprintf(stderr, "FAIL %s\n", name);
    ++failures;
  }
}

#define SP800_38A_PLAIN                                                   \
  "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"      \
  "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710"

int main(void) {
  uint8_t key[16], iv[16], plain[64], out[64], back[64];

  /* One version: the package's, the headers' and the library's. */
  if (strcmp(vandrel_version(), VANDREL_VERSION) != 0 || strcmp(VANDREL_VERSION, PACKAGE_VERSION) != 0) {
    fprintf(stderr, "FAIL version: library %s, headers %s, package %s\n", vandrel_version(),
            VANDREL_VERSION, PACKAGE_VERSION);
    ++failures;
  }

  /* FIPS-197 C.1, one block both ways. */
  hex_to_bytes("000102030405060708090a0b0c0d0e0f", key, 16);
  hex_to_bytes("00112233445566778899aabbccddeeff", plain, 16);
  AES_ECB_encrypt(plain, key, out, 16);
  expect("ECB encrypt, FIPS-197 C.1", out, "69c4e0d86a7b0430d8cdb78070b4c55a", 16);
  AES_ECB_decrypt(out, key, back, 16);
  expect("ECB decrypt, FIPS-197 C.1", back, "00112233445566778899aabbccddeeff", 16);

  /* SP 800-38A F.2.1 and F.2.2. */
  hex_to_bytes("2b7e151628aed2a6abf7158809cf4f3c", key, 16);
  hex_to_bytes("000102030405060708090a0b0c0d0e0f", iv, 16);
  hex_to_bytes(SP800_38A_PLAIN, plain, 64);
  AES_CBC_encrypt_buffer(out, plain, 64, key, iv);
  expect("CBC encrypt, SP 800-38A F.2.1", out,
         "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
         "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7",
         64);
  AES_CBC_decrypt_buffer(back, out, 64, key, iv);
  expect("CBC decrypt, SP 800-38A F.2.2", back, SP800_38A_PLAIN, 64);

  /* SP 800-38A F.5.1: CTR from the counter f0f1...ff. */
  hex_to_bytes("f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff", iv, 16);
  AES_CTR_xcrypt_buffer(out, plain, 64, key, iv);
  expect("CTR, SP 800-38A F.5.1", out,
         "874d6191b620e3261bef6864990db6ce9806f66b7970fdff8617187bb9fffdff"
         "5ae4df3edbd5d35e5b4f09020db03eab1e031dda2fbe03d1792170a0f3009cee",
         64);

  if (failures == 0) printf("c consumer: ok\n");
  return failures == 0 ? 0 : 1;
}
