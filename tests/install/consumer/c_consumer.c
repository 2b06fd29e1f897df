/* A C program of another project: the AES functions of the installed
 * libvandrel.so, checked against FIPS-197 Appendix C.1 and NIST SP 800-38A
 * (F.2.1, F.2.2, F.5.1), and the C interface: what it seals OpenSSL opens,
 * what OpenSSL seals it opens. */
#include <openssl/evp.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "crypto/aes.h"
#include "vandrel.h"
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

/* OpenSSL's AES-128-CBC with PKCS#7 under the key text's first 16 bytes,
 * the IV those reversed; the output's length, or -1. */
static int openssl_cbc(int encrypt, const uint8_t* in, int in_len, const char* key_text,
                       uint8_t* out) {
  uint8_t key[16], iv[16];
  int i, written = 0, last = 0, ok;
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  memcpy(key, key_text, 16);
  for (i = 0; i < 16; ++i) iv[i] = key[15 - i];
  ok = ctx != NULL && EVP_CipherInit_ex(ctx, EVP_aes_128_cbc(), NULL, key, iv, encrypt) == 1 &&
       EVP_CipherUpdate(ctx, out, &written, in, in_len) == 1 &&
       EVP_CipherFinal_ex(ctx, out + written, &last) == 1;
  EVP_CIPHER_CTX_free(ctx);
  return ok ? written + last : -1;
}

static void check(const char* name, int ok) {
  if (!ok) {
    fprintf(stderr, "FAIL %s\n", name);
    ++failures;
  }
}

static void c_interface(void) {
  static const char key[] = "0123456789abcdef";
  static const char request[] = "{\"uid\":\"42\",\"a\":[1,2]}";
  static const char response[] = "{\"code\":0,\"msg\":\"ok\"}";
  char *sealed = NULL, *opened = NULL, *common = NULL, *mine = NULL;
  size_t sealed_len = 0, opened_len = 0, common_len = 0, mine_len = 0, i;
  uint8_t bytes[512], plain[512];
  char expected[512], hex[1024], envelope[1100];
  int plain_len, n;

  check("set_param", vandrel_set_param("game_name", 9, "Consumer", 8) == VANDREL_OK);
  check("get_common", vandrel_get_common(&common, &common_len) == VANDREL_OK && common_len < 400);
  /* {"common":M} -> {"a":[1,2],"common":M,"uid":"42"}, members in byte order. */
  snprintf(expected, sizeof expected, "{\"a\":[1,2],%.*s,\"uid\":\"42\"}", (int)(common_len - 2),
           common + 1);
  check("seal",
        vandrel_seal(key, 16, request, strlen(request), &sealed, &sealed_len) == VANDREL_OK &&
            sealed_len % 32 == 0 && sealed_len / 2 <= sizeof bytes);
  for (i = 0; sealed != NULL && i < sealed_len / 2; ++i) {
    unsigned value = 0;
    sscanf(sealed + 2 * i, "%2x", &value);
    bytes[i] = (uint8_t)value;
  }
  plain_len = openssl_cbc(0, bytes, (int)(sealed_len / 2), key, plain);
  check("OpenSSL opens what vandrel_seal sealed",
        plain_len == (int)strlen(expected) && memcmp(plain, expected, strlen(expected)) == 0);
  check("vandrel_open",
        vandrel_open(key, 16, sealed, sealed_len, &opened, &opened_len) == VANDREL_OK &&
            opened_len == strlen(expected) && strcmp(opened, expected) == 0);
  vandrel_free(opened);
  opened = NULL;

  /* A response as a backend seals it, in its envelope. */
  n = openssl_cbc(1, (const uint8_t*)response, (int)strlen(response), key, bytes);
  for (i = 0; n > 0 && i < (size_t)n; ++i) snprintf(hex + 2 * i, 3, "%02x", bytes[i]);
  snprintf(envelope, sizeof envelope, "{\"p\":\"%s\"}", hex);
  check("vandrel_open_envelope", vandrel_open_envelope(key, 16, envelope, strlen(envelope), &opened,
                                                       &opened_len) == VANDREL_OK &&
                                     strcmp(opened, response) == 0);
  check("get_param", vandrel_get_param("game_name", 9, &mine, &mine_len) == VANDREL_OK &&
                         mine_len == 8 && strcmp(mine, "Consumer") == 0);
  vandrel_free(sealed);
  check("bad key",
        vandrel_seal(key, 8, request, strlen(request), &sealed, &sealed_len) == VANDREL_BAD_KEY);
  vandrel_free(opened);
  vandrel_free(common);
  vandrel_free(mine);
}

#define SP800_38A_PLAIN                                              \
  "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51" \
  "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710"

int main(void) {
  uint8_t key[16], iv[16], plain[64], out[64], back[64];

  /* One version: the package's, the headers' and the library's. */
  if (strcmp(vandrel_version(), VANDREL_VERSION) != 0 ||
      strcmp(VANDREL_VERSION, PACKAGE_VERSION) != 0) {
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

  c_interface();

  if (failures == 0) printf("c consumer: ok\n");
  return failures == 0 ? 0 : 1;
}
