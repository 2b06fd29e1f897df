/*
 * Hashes bytes in 64-byte blocks: update() tops up the member buffer, compresses it once full,
 * compresses further whole blocks straight out of the input and stores the tail for the next call.
 * TransformBlocks does all the compression, folding each block into the four words of state.
 * finalize() pads the message through update() itself, then writes state out as digest, which
 * HexDigest() turns into text. The buffer's fill level is derived from the bit count, so count and
 * buffer have to change together.
 */
#include "codec/md5.h"

#include <cstddef>
#include <cstring>
#include <ostream>

namespace {

// The padding block: 0x80, then zeros.
constexpr uint8_t kPadding[64] = {0x80};

constexpr char kDigits[] = "0123456789abcdef";

inline uint32_t LoadLittleEndian(const uint8_t* p) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  // memcpy reads from an address of any alignment, which matters because TransformBlocks passes
  // pointers into the caller's input.
  uint32_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
#else
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
#endif
}

inline void StoreLittleEndian(uint8_t* p, uint32_t word) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  std::memcpy(p, &word, sizeof word);
#else
  p[0] = static_cast<uint8_t>(word);
  p[1] = static_cast<uint8_t>(word >> 8);
  p[2] = static_cast<uint8_t>(word >> 16);
  p[3] = static_cast<uint8_t>(word >> 24);
#endif
}

template <int S>
inline uint32_t RotateLeft(uint32_t x) {
  // With S at 0 the right shift would be by 32, which is undefined for a 32-bit word.
  static_assert(S > 0 && S < 32, "rotation amount");
  return (x << S) | (x >> (32 - S));
}

// The four round functions of RFC 1321, F = (b & c) | (~b & d),
// G = (b & d) | (c & ~d), H = b ^ c ^ d and I = c ^ (b | ~d), in forms that
// keep the newest word b late: everything that does not need it is added
// first, so each step waits on b for as few operations as possible.
inline uint32_t F(uint32_t b, uint32_t c, uint32_t d) { return d ^ (b & (c ^ d)); }
inline uint32_t H(uint32_t b, uint32_t c, uint32_t d) { return b ^ (c ^ d); }
inline uint32_t I(uint32_t b, uint32_t c, uint32_t d) { return c ^ (b | ~d); }

// One step: a = b + ((a + f(b, c, d) + x + t) <<< s).
template <uint32_t (*Round)(uint32_t, uint32_t, uint32_t), int S>
inline void Step(uint32_t& a, uint32_t b, uint32_t c, uint32_t d, uint32_t x, uint32_t t) {
  a = b + RotateLeft<S>(a + x + t + Round(b, c, d));
}

// G's two terms never share a set bit, so they can be added one by one, the
// one without b first.
template <int S>
inline void StepG(uint32_t& a, uint32_t b, uint32_t c, uint32_t d, uint32_t x, uint32_t t) {
  a = b + RotateLeft<S>(a + x + t + (c & ~d) + (b & d));
}

// Runs the 64 steps over `blocks` consecutive 64-byte blocks, keeping the
// chaining words in locals from one block to the next.
void TransformBlocks(uint32_t state[4], const uint8_t* data, size_t blocks) {
  uint32_t a = state[0];
  uint32_t b = state[1];
  uint32_t c = state[2];
  uint32_t d = state[3];
  for (; blocks > 0; --blocks, data += 64) {
    uint32_t x[16];
    for (int i = 0; i < 16; ++i) x[i] = LoadLittleEndian(data + 4 * i);
    const uint32_t aa = a, bb = b, cc = c, dd = d;

    // The arguments shift by one place from step to step instead of the values moving: the word
    // just written is the next call's b. After four calls the names are back where they began, so
    // each group of four must stay whole and in order.
    Step<F, 7>(a, b, c, d, x[0], 0xd76aa478);
    Step<F, 12>(d, a, b, c, x[1], 0xe8c7b756);
    Step<F, 17>(c, d, a, b, x[2], 0x242070db);
    Step<F, 22>(b, c, d, a, x[3], 0xc1bdceee);
    Step<F, 7>(a, b, c, d, x[4], 0xf57c0faf);
    Step<F, 12>(d, a, b, c, x[5], 0x4787c62a);
    Step<F, 17>(c, d, a, b, x[6], 0xa8304613);
    Step<F, 22>(b, c, d, a, x[7], 0xfd469501);
    Step<F, 7>(a, b, c, d, x[8], 0x698098d8);
    Step<F, 12>(d, a, b, c, x[9], 0x8b44f7af);
    Step<F, 17>(c, d, a, b, x[10], 0xffff5bb1);
    Step<F, 22>(b, c, d, a, x[11], 0x895cd7be);
    Step<F, 7>(a, b, c, d, x[12], 0x6b901122);
    Step<F, 12>(d, a, b, c, x[13], 0xfd987193);
    Step<F, 17>(c, d, a, b, x[14], 0xa679438e);
    Step<F, 22>(b, c, d, a, x[15], 0x49b40821);

    // The later rounds read the same sixteen words in other orders: here the index starts at 1 and
    // grows by 5 mod 16, in the next round from 5 by 3, in the last from 0 by 7.
    StepG<5>(a, b, c, d, x[1], 0xf61e2562);
    StepG<9>(d, a, b, c, x[6], 0xc040b340);
    StepG<14>(c, d, a, b, x[11], 0x265e5a51);
    StepG<20>(b, c, d, a, x[0], 0xe9b6c7aa);
    StepG<5>(a, b, c, d, x[5], 0xd62f105d);
    StepG<9>(d, a, b, c, x[10], 0x02441453);
    StepG<14>(c, d, a, b, x[15], 0xd8a1e681);
    StepG<20>(b, c, d, a, x[4], 0xe7d3fbc8);
    StepG<5>(a, b, c, d, x[9], 0x21e1cde6);
    StepG<9>(d, a, b, c, x[14], 0xc33707d6);
    StepG<14>(c, d, a, b, x[3], 0xf4d50d87);
    StepG<20>(b, c, d, a, x[8], 0x455a14ed);
    StepG<5>(a, b, c, d, x[13], 0xa9e3e905);
    StepG<9>(d, a, b, c, x[2], 0xfcefa3f8);
    StepG<14>(c, d, a, b, x[7], 0x676f02d9);
    StepG<20>(b, c, d, a, x[12], 0x8d2a4c8a);

    Step<H, 4>(a, b, c, d, x[5], 0xfffa3942);
    Step<H, 11>(d, a, b, c, x[8], 0x8771f681);
    Step<H, 16>(c, d, a, b, x[11], 0x6d9d6122);
    Step<H, 23>(b, c, d, a, x[14], 0xfde5380c);
    Step<H, 4>(a, b, c, d, x[1], 0xa4beea44);
    Step<H, 11>(d, a, b, c, x[4], 0x4bdecfa9);
    Step<H, 16>(c, d, a, b, x[7], 0xf6bb4b60);
    Step<H, 23>(b, c, d, a, x[10], 0xbebfbc70);
    Step<H, 4>(a, b, c, d, x[13], 0x289b7ec6);
    Step<H, 11>(d, a, b, c, x[0], 0xeaa127fa);
    Step<H, 16>(c, d, a, b, x[3], 0xd4ef3085);
    Step<H, 23>(b, c, d, a, x[6], 0x04881d05);
    Step<H, 4>(a, b, c, d, x[9], 0xd9d4d039);
    Step<H, 11>(d, a, b, c, x[12], 0xe6db99e5);
    Step<H, 16>(c, d, a, b, x[15], 0x1fa27cf8);
    Step<H, 23>(b, c, d, a, x[2], 0xc4ac5665);

    Step<I, 6>(a, b, c, d, x[0], 0xf4292244);
    Step<I, 10>(d, a, b, c, x[7], 0x432aff97);
    Step<I, 15>(c, d, a, b, x[14], 0xab9423a7);
    Step<I, 21>(b, c, d, a, x[5], 0xfc93a039);
    Step<I, 6>(a, b, c, d, x[12], 0x655b59c3);
    Step<I, 10>(d, a, b, c, x[3], 0x8f0ccc92);
    Step<I, 15>(c, d, a, b, x[10], 0xffeff47d);
    Step<I, 21>(b, c, d, a, x[1], 0x85845dd1);
    Step<I, 6>(a, b, c, d, x[8], 0x6fa87e4f);
    Step<I, 10>(d, a, b, c, x[15], 0xfe2ce6e0);
    Step<I, 15>(c, d, a, b, x[6], 0xa3014314);
    Step<I, 21>(b, c, d, a, x[13], 0x4e0811a1);
    Step<I, 6>(a, b, c, d, x[4], 0xf7537e82);
    Step<I, 10>(d, a, b, c, x[11], 0xbd3af235);
    Step<I, 15>(c, d, a, b, x[2], 0x2ad7d2bb);
    Step<I, 21>(b, c, d, a, x[9], 0xeb86d391);

    a += aa;
    b += bb;
    c += cc;
    d += dd;
  }
  state[0] = a;
  state[1] = b;
  state[2] = c;
  state[3] = d;
}

}  // namespace

MD5::MD5() { init(); }

MD5::MD5(const std::string& text) {
  init();
  // Whole text, NULs included, in pieces a 32-bit length can take.
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  size_t left = text.size();
  constexpr size_t kPiece = size_t{1} << 30;  // a multiple of 64
  // Strictly greater, so a text of exactly 2^30 bytes goes whole to the last update(); an empty
  // text gets there with 0, which update() ignores.
  while (left > kPiece) {
    update(bytes, static_cast<uint32_t>(kPiece));
    bytes += kPiece;
    left -= kPiece;
  }
  update(bytes, static_cast<uint32_t>(left));
  finalize();
}

void MD5::init() {
  // buffer and digest keep their old bytes: with count at 0 the buffer is taken as empty, and
  // HexDigest() does not read digest while finalized is false.
  finalized = false;
  count[0] = 0;
  count[1] = 0;
  state[0] = 0x67452301;
  state[1] = 0xefcdab89;
  state[2] = 0x98badcfe;
  state[3] = 0x10325476;
}

void MD5::update(const unsigned char* input, uint32_t length) {
  if (length == 0) return;
  uint32_t index = (count[0] >> 3) & 0x3F;  // bytes already in buffer
  const uint32_t bits = length << 3;
  // count is one 64-bit sum in two halves. The shift by 3 drops the top three bits of length,
  // which length >> 29 adds to the high word; a low sum smaller than its addend has wrapped and
  // carries 1. With length 0x20000000, bits is 0 and count[1] grows by 1.
  count[0] += bits;
  if (count[0] < bits) ++count[1];
  count[1] += length >> 29;

  uint32_t i = 0;
  const uint32_t first = 64 - index;
  // With 60 bytes buffered and 100 new ones, 4 complete the buffer, one block of 64 comes from the
  // input and the last 32 are kept. With fewer than `first` bytes nothing is compressed and the
  // input is only appended.
  if (length >= first) {
    std::memcpy(buffer + index, input, first);
    transform(buffer);
    i = first;
    // Complete blocks straight from the input.
    const uint32_t blocks = (length - i) / 64;
    TransformBlocks(state, input + i, blocks);
    i += blocks * 64;
    index = 0;
  }
  std::memcpy(buffer + index, input + i, length - i);
}

void MD5::update(const char* input, uint32_t length) {
  update(reinterpret_cast<const unsigned char*>(input), length);
}

MD5& MD5::finalize() {
  if (finalized) return *this;
  uint8_t bits[8];
  encode(bits, count, 8);  // the bit count before padding
  const uint32_t index = (count[0] >> 3) & 0x3F;
  // Padding runs to 56 mod 64, which leaves 8 bytes for the length, and takes at least one byte
  // for the 0x80: index 55 gets 1, index 56 gets 64 and spills into another block. So it never
  // exceeds the 64 bytes of kPadding.
  const uint32_t padding = index < 56 ? 56 - index : 120 - index;
  update(kPadding, padding);
  // These eight bytes fill the buffer exactly, which makes update() compress the last block; state
  // is final only after this.
  update(bits, 8);
  encode(digest, state, 16);
  std::memset(buffer, 0, sizeof buffer);
  count[0] = 0;
  count[1] = 0;
  finalized = true;
  return *this;
}

std::string MD5::HexDigest() const {
  if (!finalized) return {};
  std::string text(32, '\0');
  for (size_t i = 0; i < 16; ++i) {
    text[2 * i] = kDigits[digest[i] >> 4];
    text[2 * i + 1] = kDigits[digest[i] & 0x0F];
  }
  return text;
}

void MD5::transform(const uint8_t block[64]) { TransformBlocks(state, block, 1); }

void MD5::decode(uint32_t* output, const uint8_t* input, uint32_t length) {
  for (uint32_t i = 0; i + 4 <= length; i += 4) output[i / 4] = LoadLittleEndian(input + i);
}

void MD5::encode(uint8_t* output, const uint32_t* input, uint32_t length) {
  for (uint32_t i = 0; i + 4 <= length; i += 4) StoreLittleEndian(output + i, input[i / 4]);
}

std::ostream& operator<<(std::ostream& out, MD5 md5) { return out << md5.HexDigest(); }

std::string md5(const std::string& text) { return MD5(text).HexDigest(); }
