// OpenSSL's low-level MD5(), in a file of its own: its name is also the
// name of our class.
#ifndef VANDREL_BENCH_OPENSSL_MD5_H
#define VANDREL_BENCH_OPENSSL_MD5_H

#include <cstddef>
#include <cstdint>

namespace bench {

// MD5() of libcrypto over `size` bytes into 16 bytes at `digest`.
void OpensslMd5(const uint8_t* data, std::size_t size, uint8_t* digest);

}  // namespace bench

#endif  // VANDREL_BENCH_OPENSSL_MD5_H
