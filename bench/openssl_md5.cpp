#define OPENSSL_SUPPRESS_DEPRECATED  // MD5(): the low-level digest is the fair reference
#include "openssl_md5.h"

#include <openssl/md5.h>

namespace bench {

void OpensslMd5(const uint8_t* data, std::size_t size, uint8_t* digest) { MD5(data, size, digest); }

}  // namespace bench
