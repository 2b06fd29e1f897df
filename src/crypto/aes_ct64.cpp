// Portable AES-128, bitsliced and fixsliced over 64-bit words: constant time
// on every CPU (no look-up indexed by secret data, no branch on secret
// data), at a fraction of the speed of the hardware back ends. One pass
// carries four blocks in 64-bit words, or eight in pairs of them where the
// compiler has 128-bit vectors; CBC decryption and CTR fill every lane,
// while CBC encryption, chained block to block, fills one lane of four.
//
// Layout: eight planes q[0..7]; plane b holds bit b of every byte. Byte (row
// r, column c) of block k sits at bit 16r + 4c + k of a 64-bit word, so a
// row is a 16-bit lane and a column a nibble of it.
//
// Fixslicing: the rounds skip ShiftRows and let the rows drift instead.
// After ShiftRows has been skipped j times (mod 4), row r is stored with
// its columns rotated by j r; MixColumns then combines row r with row r + t
// taken jt columns further on, which costs a rotation inside 16-bit lanes
// beside the whole-word rotation by 16t. The round keys are stored drifted
// the same way, and the last round puts the rows back (j = 2 there, a byte
// swap inside two lanes).
//
// The S-box is Boyar and Peralta's circuit of 113 gates (32 AND, 81 XOR or
// XNOR); the inverse S-box shares its middle between linear layers of its
// own (see SubBytes below).
#include <cstring>

#include "crypto/aes_backend.h"

#define VANDREL_CT_INLINE inline __attribute__((always_inline))

namespace vandrel::aes {
namespace {

using u64 = uint64_t;
// Two 64-bit words side by side: SSE2 on x86-64, NEON on ARM, and plain
// pairs of words elsewhere.
using u64x2 = uint64_t __attribute__((vector_size(16)));

// Schedule layout: round keys 0..10 for encryption at word 0, then round
// keys 10..0 for decryption at word kDecryptKeys, eight planes each, every
// one drifted as the round that uses it expects.
constexpr int kDecryptKeys = 88;

template <typename W>
VANDREL_CT_INLINE W Splat(u64 x) {
  return W{} + x;
}

template <int N, typename W>
VANDREL_CT_INLINE W Rotr(W x) {
  return (x >> N) | (x << (64 - N));
}

// ---- Conversion between blocks and planes (on 64-bit words) ----

VANDREL_CT_INLINE uint32_t Load32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

VANDREL_CT_INLINE void Store32(uint8_t* p, uint32_t x) {
  p[0] = static_cast<uint8_t>(x);
  p[1] = static_cast<uint8_t>(x >> 8);
  p[2] = static_cast<uint8_t>(x >> 16);
  p[3] = static_cast<uint8_t>(x >> 24);
}

// Bytes 0..3 of x to bytes 0, 2, 4, 6.
VANDREL_CT_INLINE u64 Spread(uint32_t x) {
  u64 v = x;
  v = (v | v << 16) & 0x0000FFFF0000FFFFull;
  v = (v | v << 8) & 0x00FF00FF00FF00FFull;
  return v;
}

// Bytes 0, 2, 4, 6 of v to bytes 0..3.
VANDREL_CT_INLINE uint32_t Gather(u64 v) {
  v &= 0x00FF00FF00FF00FFull;
  v = (v | v >> 8) & 0x0000FFFF0000FFFFull;
  v = (v | v >> 16) & 0x00000000FFFFFFFFull;
  return static_cast<uint32_t>(v);
}

VANDREL_CT_INLINE void SwapBits(u64& a, u64& b, u64 mask, int shift) {
  const u64 t = ((a >> shift) ^ b) & mask;
  b ^= t;
  a ^= t << shift;
}

// Transposes the 8x8 bit matrices at each byte position of w[0..7]: bit b
// of byte j of w[m] trades places with bit m of byte j of w[b]. Its own
// inverse.
VANDREL_CT_INLINE void Transpose(u64* w) {
  SwapBits(w[0], w[1], 0x5555555555555555ull, 1);
  SwapBits(w[2], w[3], 0x5555555555555555ull, 1);
  SwapBits(w[4], w[5], 0x5555555555555555ull, 1);
  SwapBits(w[6], w[7], 0x5555555555555555ull, 1);
  SwapBits(w[0], w[2], 0x3333333333333333ull, 2);
  SwapBits(w[1], w[3], 0x3333333333333333ull, 2);
  SwapBits(w[4], w[6], 0x3333333333333333ull, 2);
  SwapBits(w[5], w[7], 0x3333333333333333ull, 2);
  SwapBits(w[0], w[4], 0x0F0F0F0F0F0F0F0Full, 4);
  SwapBits(w[1], w[5], 0x0F0F0F0F0F0F0F0Full, 4);
  SwapBits(w[2], w[6], 0x0F0F0F0F0F0F0F0Full, 4);
  SwapBits(w[3], w[7], 0x0F0F0F0F0F0F0F0Full, 4);
}

// Block k's column c (rows 0..3 as bytes 0..3) must reach bit 16r + 4c + k,
// which is bit m = 4(c & 1) + k of byte j = 2r + (c >> 1) after Transpose:
// so word m takes column c & 1 on its even bytes and column 2 + (c & 1) on
// its odd ones.
VANDREL_CT_INLINE void LoadColumns(u64* w, int k, const uint8_t* b) {
  w[k] = Spread(Load32(b)) | Spread(Load32(b + 8)) << 8;
  w[4 + k] = Spread(Load32(b + 4)) | Spread(Load32(b + 12)) << 8;
}

VANDREL_CT_INLINE void StoreColumns(const u64* w, int k, uint8_t* b) {
  Store32(b, Gather(w[k]));
  Store32(b + 8, Gather(w[k] >> 8));
  Store32(b + 4, Gather(w[4 + k]));
  Store32(b + 12, Gather(w[4 + k] >> 8));
}

// Four consecutive blocks to planes, and back.
VANDREL_CT_INLINE void Load4(u64* q, const uint8_t* blocks) {
  VANDREL_UNROLL
  for (int k = 0; k < 4; ++k) LoadColumns(q, k, blocks + 16 * k);
  Transpose(q);
}

VANDREL_CT_INLINE void Store4(uint8_t* blocks, const u64* q) {
  u64 w[8];
  std::memcpy(w, q, sizeof w);
  Transpose(w);
  VANDREL_UNROLL
  for (int k = 0; k < 4; ++k) StoreColumns(w, k, blocks + 16 * k);
}

// One block in lane 0, the others zero.
VANDREL_CT_INLINE void Load1(u64* q, const uint8_t* block) {
  VANDREL_UNROLL
  for (int i = 0; i < 8; ++i) q[i] = 0;
  LoadColumns(q, 0, block);
  Transpose(q);
}

VANDREL_CT_INLINE void Store1(uint8_t* block, const u64* q) {
  u64 w[8];
  std::memcpy(w, q, sizeof w);
  Transpose(w);
  StoreColumns(w, 0, block);
}

VANDREL_CT_INLINE void Load(u64* q, const uint8_t* blocks) { Load4(q, blocks); }
VANDREL_CT_INLINE void Store(uint8_t* blocks, const u64* q) { Store4(blocks, q); }

// Eight consecutive blocks: the first four in the low words.
VANDREL_CT_INLINE void Load(u64x2* q, const uint8_t* blocks) {
  u64 lo[8], hi[8];
  Load4(lo, blocks);
  Load4(hi, blocks + 64);
  VANDREL_UNROLL
  for (int b = 0; b < 8; ++b) q[b] = u64x2{lo[b], hi[b]};
}

VANDREL_CT_INLINE void Store(uint8_t* blocks, const u64x2* q) {
  u64 lo[8], hi[8];
  VANDREL_UNROLL
  for (int b = 0; b < 8; ++b) {
    lo[b] = q[b][0];
    hi[b] = q[b][1];
  }
  Store4(blocks, lo);
  Store4(blocks + 64, hi);
}

// ---- The round steps on planes ----

// The S-box circuit of Boyar and Peralta: a linear top that maps the byte
// to 22 values, a shared inversion in GF(2^4)^2 in the middle (32 AND), and
// a linear bottom. Top and bottom exist twice: as published, for S, and
// composed with the inverse affine map, for InvS(y) = inv(A^-1(y)), where
// A^-1(y) = L^-1(y + 0x63) for the linear part L^-1 of A^-1. The composed
// layers were reduced to 29 and 35 XORs by Paar's greedy method.
template <typename W>
struct SboxTop {
  W t1, t2, t3, t4, t6, t8, t9, t10, t13, t14, t15, t16, t17, t19, t20, t22, t23, t24, t25, t26,
      t27, u7;
};

template <typename W>
struct SboxBottom {
  W m46, m47, m48, m49, m50, m51, m52, m53, m54, m55, m56, m57, m58, m59, m60, m61, m62, m63;
};

template <typename W>
VANDREL_CT_INLINE SboxBottom<W> SboxMiddle(const SboxTop<W>& in) {
  const W t1 = in.t1, t2 = in.t2, t3 = in.t3, t4 = in.t4, t6 = in.t6, t8 = in.t8, t9 = in.t9;
  const W t10 = in.t10, t13 = in.t13, t14 = in.t14, t15 = in.t15, t16 = in.t16, t17 = in.t17;
  const W t19 = in.t19, t20 = in.t20, t22 = in.t22, t23 = in.t23, t24 = in.t24, t25 = in.t25;
  const W t26 = in.t26, t27 = in.t27, u7 = in.u7;
  const W m1 = t13 & t6;
  const W m2 = t23 & t8;
  const W m3 = t14 ^ m1;
  const W m4 = t19 & u7;
  const W m5 = m4 ^ m1;
  const W m6 = t3 & t16;
  const W m7 = t22 & t9;
  const W m8 = t26 ^ m6;
  const W m9 = t20 & t17;
  const W m10 = m9 ^ m6;
  const W m11 = t1 & t15;
  const W m12 = t4 & t27;
  const W m13 = m12 ^ m11;
  const W m14 = t2 & t10;
  const W m15 = m14 ^ m11;
  const W m16 = m3 ^ m2;
  const W m17 = m5 ^ t24;
  const W m18 = m8 ^ m7;
  const W m19 = m10 ^ m15;
  const W m20 = m16 ^ m13;
  const W m21 = m17 ^ m15;
  const W m22 = m18 ^ m13;
  const W m23 = m19 ^ t25;
  const W m24 = m22 ^ m23;
  const W m25 = m22 & m20;
  const W m26 = m21 ^ m25;
  const W m27 = m20 ^ m21;
  const W m28 = m23 ^ m25;
  const W m29 = m28 & m27;
  const W m30 = m26 & m24;
  const W m31 = m20 & m23;
  const W m32 = m27 & m31;
  const W m33 = m27 ^ m25;
  const W m34 = m21 & m22;
  const W m35 = m24 & m34;
  const W m36 = m24 ^ m25;
  const W m37 = m21 ^ m29;
  const W m38 = m32 ^ m33;
  const W m39 = m23 ^ m30;
  const W m40 = m35 ^ m36;
  const W m41 = m38 ^ m40;
  const W m42 = m37 ^ m39;
  const W m43 = m37 ^ m38;
  const W m44 = m39 ^ m40;
  const W m45 = m42 ^ m41;
  const W m46 = m44 & t6;
  const W m47 = m40 & t8;
  const W m48 = m39 & u7;
  const W m49 = m43 & t16;
  const W m50 = m38 & t9;
  const W m51 = m37 & t17;
  const W m52 = m42 & t15;
  const W m53 = m45 & t27;
  const W m54 = m41 & t10;
  const W m55 = m44 & t13;
  const W m56 = m40 & t23;
  const W m57 = m39 & t19;
  const W m58 = m43 & t3;
  const W m59 = m38 & t22;
  const W m60 = m37 & t20;
  const W m61 = m42 & t1;
  const W m62 = m45 & t4;
  const W m63 = m41 & t2;
  return {m46, m47, m48, m49, m50, m51, m52, m53, m54, m55, m56, m57, m58, m59, m60, m61, m62, m63};
}

// S on eight planes. U0 is the most significant input bit, S0 the most
// significant output bit.
template <typename W>
VANDREL_CT_INLINE void SubBytes(W* q) {
  const W u0 = q[7], u1 = q[6], u2 = q[5], u3 = q[4];
  const W u4 = q[3], u5 = q[2], u6 = q[1], u7 = q[0];
  const W t1 = u0 ^ u3;
  const W t2 = u0 ^ u5;
  const W t3 = u0 ^ u6;
  const W t4 = u3 ^ u5;
  const W t5 = u4 ^ u6;
  const W t6 = t1 ^ t5;
  const W t7 = u1 ^ u2;
  const W t8 = u7 ^ t6;
  const W t9 = u7 ^ t7;
  const W t10 = t6 ^ t7;
  const W t11 = u1 ^ u5;
  const W t12 = u2 ^ u5;
  const W t13 = t3 ^ t4;
  const W t14 = t6 ^ t11;
  const W t15 = t5 ^ t11;
  const W t16 = t5 ^ t12;
  const W t17 = t9 ^ t16;
  const W t18 = u3 ^ u7;
  const W t19 = t7 ^ t18;
  const W t20 = t1 ^ t19;
  const W t21 = u6 ^ u7;
  const W t22 = t7 ^ t21;
  const W t23 = t2 ^ t22;
  const W t24 = t2 ^ t10;
  const W t25 = t20 ^ t17;
  const W t26 = t3 ^ t16;
  const W t27 = t1 ^ t12;

  const SboxBottom<W> b =
      SboxMiddle(SboxTop<W>{t1,  t2,  t3,  t4,  t6,  t8,  t9,  t10, t13, t14, t15,
                            t16, t17, t19, t20, t22, t23, t24, t25, t26, t27, u7});
  const W m46 = b.m46, m47 = b.m47, m48 = b.m48, m49 = b.m49, m50 = b.m50, m51 = b.m51;
  const W m52 = b.m52, m53 = b.m53, m54 = b.m54, m55 = b.m55, m56 = b.m56, m57 = b.m57;
  const W m58 = b.m58, m59 = b.m59, m60 = b.m60, m61 = b.m61, m62 = b.m62, m63 = b.m63;

  const W l0 = m61 ^ m62;
  const W l1 = m50 ^ m56;
  const W l2 = m46 ^ m48;
  const W l3 = m47 ^ m55;
  const W l4 = m54 ^ m58;
  const W l5 = m49 ^ m61;
  const W l6 = m62 ^ l5;
  const W l7 = m46 ^ l3;
  const W l8 = m51 ^ m59;
  const W l9 = m52 ^ m53;
  const W l10 = m53 ^ l4;
  const W l11 = m60 ^ l2;
  const W l12 = m48 ^ m51;
  const W l13 = m50 ^ l0;
  const W l14 = m52 ^ m61;
  const W l15 = m55 ^ l1;
  const W l16 = m56 ^ l0;
  const W l17 = m57 ^ l1;
  const W l18 = m58 ^ l8;
  const W l19 = m63 ^ l4;
  const W l20 = l0 ^ l1;
  const W l21 = l1 ^ l7;
  const W l22 = l3 ^ l12;
  const W l23 = l18 ^ l2;
  const W l24 = l15 ^ l9;
  const W l25 = l6 ^ l10;
  const W l26 = l7 ^ l9;
  const W l27 = l8 ^ l10;
  const W l28 = l11 ^ l14;
  const W l29 = l11 ^ l17;

  q[7] = l6 ^ l24;
  q[6] = ~(l16 ^ l26);
  q[5] = ~(l19 ^ l28);
  q[4] = l6 ^ l21;
  q[3] = l20 ^ l22;
  q[2] = l25 ^ l29;
  q[1] = ~(l13 ^ l27);
  q[0] = ~(l6 ^ l23);
}

// InvS on eight planes: y + 0x63, then the composed top, the shared middle
// and the composed bottom, which yields the inverse in GF(2^8) itself.
template <typename W>
VANDREL_CT_INLINE void InvSubBytes(W* q) {
  const W y0 = ~q[0], y1 = ~q[1], y2 = q[2], y3 = q[3];
  const W y4 = q[4], y5 = ~q[5], y6 = ~q[6], y7 = q[7];
  const W a0 = y4 ^ y6;
  const W a1 = y0 ^ y1;
  const W a2 = y3 ^ y4;
  const W a3 = y3 ^ y6;
  const W a4 = y5 ^ a0;
  const W a5 = y2 ^ y7;
  const W a6 = a1 ^ a3;
  const W a7 = y7 ^ a0;
  const W a8 = y6 ^ y7;
  const W a9 = a0 ^ a1;
  const W a10 = y1 ^ y2;
  const W a11 = y0 ^ a3;
  const W a12 = y0 ^ y3;
  const W a13 = y4 ^ y7;
  const W a14 = a1 ^ a4;
  const W a15 = y1 ^ y5;
  const W a16 = a5 ^ a9;
  const W a17 = y5 ^ a2;
  const W a18 = y7 ^ a11;
  const W a19 = a1 ^ a2;
  const W a20 = y3 ^ a7;
  const W a21 = y0 ^ a4;
  const W a22 = a5 ^ a6;
  const W a23 = a1 ^ a8;
  const W a24 = a2 ^ a10;
  const W a25 = y5 ^ a5;
  const W a26 = a3 ^ a15;
  const W a27 = y2 ^ a4;
  const W a28 = y0 ^ a2;

  const SboxBottom<W> m =
      SboxMiddle(SboxTop<W>{a2,  a8,  a19, a20, a27, a7,  a28, a18, a23, a22, a16,
                            a26, a14, a9,  a6,  a0,  a13, a12, a17, a21, a24, a25});
  const W m46 = m.m46, m47 = m.m47, m48 = m.m48, m49 = m.m49, m50 = m.m50, m51 = m.m51;
  const W m52 = m.m52, m53 = m.m53, m54 = m.m54, m55 = m.m55, m56 = m.m56, m57 = m.m57;
  const W m58 = m.m58, m59 = m.m59, m60 = m.m60, m61 = m.m61, m62 = m.m62, m63 = m.m63;
  const W b0 = m52 ^ m61;
  const W b1 = m59 ^ b0;
  const W b2 = m58 ^ b1;
  const W b3 = m62 ^ b2;
  const W b4 = m49 ^ m50;
  const W b5 = m54 ^ b3;
  const W b6 = m48 ^ m56;
  const W b7 = m47 ^ b4;
  const W b8 = m50 ^ m51;
  const W b9 = m55 ^ m63;
  const W b10 = m54 ^ b6;
  const W b11 = m60 ^ b10;
  const W b12 = m46 ^ b5;
  const W b13 = b7 ^ b11;
  const W b14 = m57 ^ b13;
  const W b15 = m62 ^ b0;
  const W b16 = m47 ^ b8;
  const W b17 = m46 ^ b8;
  const W b18 = m63 ^ b2;
  const W b19 = b1 ^ b9;
  const W b20 = m58 ^ b15;
  const W b21 = m49 ^ b5;
  const W b22 = m61 ^ b9;
  const W b23 = b6 ^ b18;
  const W b24 = m53 ^ m57;
  const W b25 = m53 ^ b3;
  const W b26 = b23 ^ b24;
  const W b27 = b13 ^ b19;
  const W b28 = m51 ^ b21;
  const W b29 = b12 ^ b16;
  const W b30 = m48 ^ b12;
  const W b31 = m57 ^ b22;
  const W b32 = b4 ^ b25;
  const W b33 = b14 ^ b20;
  const W b34 = b17 ^ b26;

  q[0] = b31;
  q[1] = b32;
  q[2] = b29;
  q[3] = b34;
  q[4] = b30;
  q[5] = b33;
  q[6] = b27;
  q[7] = b28;
}

// Row r + T moved to row r, its column c - JT to column c: a rotation of
// the word by 16T bits, then one by 4JT bits inside each 16-bit lane, done
// as two whole-word rotations whose bits are taken on either side of the
// lane's seam.
template <int T, int J, typename W>
VANDREL_CT_INLINE W Rows(W x) {
  constexpr int kN = (4 * J * T) % 16;
  if constexpr (kN == 0) {
    return Rotr<(16 * T) % 64>(x);
  } else {
    constexpr u64 kLow = (0x0001000100010001ull << kN) - 0x0001000100010001ull;
    return (Rotr<16 * T - kN>(x) & ~kLow) | (Rotr<16 * T + 16 - kN>(x) & kLow);
  }
}

// MixColumns with the rows drifted by J:
//   out[r] = 2 s[r] + 3 s[r+1] + s[r+2] + s[r+3]
//          = 2 (s[r] + s[r+1]) + s[r+1] + (s[r+2] + s[r+3]).
template <int J, typename W>
VANDREL_CT_INLINE void MixColumns(W* q) {
  W a[8], t[8];
  VANDREL_UNROLL
  for (int b = 0; b < 8; ++b) {
    a[b] = Rows<1, J>(q[b]);
    t[b] = q[b] ^ a[b];
  }
  VANDREL_UNROLL
  for (int b = 0; b < 8; ++b) a[b] ^= Rows<2, J>(t[b]);
  // 2 t: multiplication by x modulo x^8 + x^4 + x^3 + x + 1.
  q[0] = t[7] ^ a[0];
  q[1] = t[0] ^ t[7] ^ a[1];
  q[2] = t[1] ^ a[2];
  q[3] = t[2] ^ t[7] ^ a[3];
  q[4] = t[3] ^ t[7] ^ a[4];
  q[5] = t[4] ^ a[5];
  q[6] = t[5] ^ a[6];
  q[7] = t[6] ^ a[7];
}

// The InvMixColumns matrix is the MixColumns one times the circulant
// (5, 0, 4, 0): first s[r] += 4 (s[r] + s[r+2]), then MixColumns.
template <int J, typename W>
VANDREL_CT_INLINE void InvMixColumns(W* q) {
  W u[8];
  VANDREL_UNROLL
  for (int b = 0; b < 8; ++b) u[b] = q[b] ^ Rows<2, J>(q[b]);
  q[0] ^= u[6];
  q[1] ^= u[6] ^ u[7];
  q[2] ^= u[0] ^ u[7];
  q[3] ^= u[1] ^ u[6];
  q[4] ^= u[2] ^ u[6] ^ u[7];
  q[5] ^= u[3] ^ u[7];
  q[6] ^= u[4];
  q[7] ^= u[5];
  MixColumns<J>(q);
}

// Rows drifted by two columns back in place: rows 1 and 3 swap the bytes
// of their lanes, rows 0 and 2 stay.
template <typename W>
VANDREL_CT_INLINE void ShiftRowsTwice(W* q) {
  VANDREL_UNROLL
  for (int b = 0; b < 8; ++b) {
    const W x = q[b];
    q[b] = (x & 0x0000FFFF0000FFFFull) | ((x >> 8) & 0x00FF000000FF0000ull) |
           ((x << 8) & 0xFF000000FF000000ull);
  }
}

template <typename W>
VANDREL_CT_INLINE void AddRoundKey(W* q, const u64* rk) {
  VANDREL_UNROLL
  for (int b = 0; b < 8; ++b) q[b] ^= Splat<W>(rk[b]);
}

// Rounds 1 to 9 drift by 3, 2, 1, 0, 3, 2, 1, 0, 3 (ShiftRows skipped i
// times, mod 4, counted backwards); the last round undoes a drift of 2.
template <int J, typename W>
VANDREL_CT_INLINE void EncryptRound(W* q, const u64* rk) {
  SubBytes(q);
  MixColumns<J>(q);
  AddRoundKey(q, rk);
}

template <typename W>
void EncryptPlanes(const Schedule& s, W* q) {
  const u64* rk = s.words;
  AddRoundKey(q, rk);
  for (int i = 1; i < 9; i += 4, rk += 32) {
    EncryptRound<3>(q, rk + 8);
    EncryptRound<2>(q, rk + 16);
    EncryptRound<1>(q, rk + 24);
    EncryptRound<0>(q, rk + 32);
  }
  EncryptRound<3>(q, rk + 8);
  SubBytes(q);
  ShiftRowsTwice(q);
  AddRoundKey(q, rk + 16);
}

// Decryption steps 1 to 9 (rounds 9 down to 1) drift by 1, 2, 3, 0, 1, 2,
// 3, 0, 1; the last step undoes a drift of 2.
template <int J, typename W>
VANDREL_CT_INLINE void DecryptRound(W* q, const u64* rk) {
  InvSubBytes(q);
  AddRoundKey(q, rk);
  InvMixColumns<J>(q);
}

template <typename W>
void DecryptPlanes(const Schedule& s, W* q) {
  const u64* rk = s.words + kDecryptKeys;
  AddRoundKey(q, rk);
  for (int i = 1; i < 9; i += 4, rk += 32) {
    DecryptRound<1>(q, rk + 8);
    DecryptRound<2>(q, rk + 16);
    DecryptRound<3>(q, rk + 24);
    DecryptRound<0>(q, rk + 32);
  }
  DecryptRound<1>(q, rk + 8);
  InvSubBytes(q);
  ShiftRowsTwice(q);
  AddRoundKey(q, rk + 16);
}

// ---- Key schedule ----

// SubWord of the key schedule, through the same circuit.
uint32_t SubWord(uint32_t w) {
  uint8_t block[16] = {};
  Store32(block, w);
  u64 q[8];
  Load1(q, block);
  SubBytes(q);
  Store1(block, q);
  return Load32(block);
}

// ShiftRows applied n times to a block of bytes (column-major, byte 4c + r).
void ShiftRowsBytes(const uint8_t* in, uint8_t* out, int n) {
  for (int c = 0; c < 4; ++c) {
    for (int r = 0; r < 4; ++r) out[4 * c + r] = in[4 * ((c + n * r) % 4) + r];
  }
}

// Round key `rk` as the planes of four copies, drifted by `drift`.
void StoreRoundKey(u64* planes, const uint8_t* rk, int drift) {
  uint8_t blocks[64];
  ShiftRowsBytes(rk, blocks, drift);
  for (int k = 1; k < 4; ++k) std::memcpy(blocks + 16 * k, blocks, 16);
  Load4(planes, blocks);
}

void ExpandKey(Schedule& s, const uint8_t* key) {
  static const uint8_t kRcon[10] = {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80, 0x1b, 0x36};
  uint32_t w[44];
  for (int i = 0; i < 4; ++i) w[i] = Load32(key + 4 * i);
  for (int i = 4; i < 44; ++i) {
    uint32_t t = w[i - 1];
    if (i % 4 == 0) t = SubWord(t >> 8 | t << 24) ^ kRcon[i / 4 - 1];
    w[i] = w[i - 4] ^ t;
  }
  for (int round = 0; round <= 10; ++round) {
    uint8_t rk[16];
    for (int i = 0; i < 4; ++i) Store32(rk + 4 * i, w[4 * round + i]);
    // Encryption round i finds the rows drifted by -i (mod 4), decryption
    // step 10 - i by 10 - i; the first and last keys meet rows in place.
    const bool edge = round == 0 || round == 10;
    StoreRoundKey(s.words + 8 * round, rk, edge ? 0 : (4 - round % 4) % 4);
    StoreRoundKey(s.words + kDecryptKeys + 8 * (10 - round), rk, edge ? 0 : (10 - round) % 4);
  }
}

// ---- Modes ----

void EncryptBlock(const Schedule& s, const uint8_t* in, uint8_t* out) {
  u64 q[8];
  Load1(q, in);
  EncryptPlanes(s, q);
  Store1(out, q);
}

void DecryptBlock(const Schedule& s, const uint8_t* in, uint8_t* out) {
  u64 q[8];
  Load1(q, in);
  DecryptPlanes(s, q);
  Store1(out, q);
}

// The chain stays in planes (the conversion is linear), so converting the
// next plain text and the last cipher text stays off the chain's path.
void CbcEncrypt(const Schedule& s, uint8_t* iv, const uint8_t* in, uint8_t* out,
                std::size_t blocks) {
  u64 chain[8];
  Load1(chain, iv);
  for (std::size_t i = 0; i < blocks; ++i, in += 16, out += 16) {
    u64 q[8];
    Load1(q, in);
    VANDREL_UNROLL
    for (int b = 0; b < 8; ++b) q[b] ^= chain[b];
    EncryptPlanes(s, q);
    std::memcpy(chain, q, sizeof chain);
    Store1(out, q);
  }
  Store1(iv, chain);
}

// W carries 4 blocks (u64) or 8 (u64x2) per pass.
template <typename W>
void CbcDecryptPasses(const Schedule& s, uint8_t* chain, const uint8_t*& in, uint8_t*& out,
                      std::size_t& blocks) {
  constexpr std::size_t kBlocks = sizeof(W) / 2;
  constexpr std::size_t kBytes = 16 * kBlocks;
  // The chaining value followed by the pass's cipher text, so that block k
  // is combined with bytes 16k..16k+15; copied first, so out may be in.
  uint8_t c[16 + kBytes];
  std::memcpy(c, chain, 16);
  for (; blocks >= kBlocks; blocks -= kBlocks, in += kBytes, out += kBytes) {
    std::memcpy(c + 16, in, kBytes);
    W q[8];
    Load(q, c + 16);
    DecryptPlanes(s, q);
    uint8_t p[kBytes];
    Store(p, q);
    for (std::size_t j = 0; j < kBytes; ++j) out[j] = static_cast<uint8_t>(p[j] ^ c[j]);
    std::memcpy(c, c + kBytes, 16);
  }
  std::memcpy(chain, c, 16);
}

void CbcDecrypt(const Schedule& s, uint8_t* iv, const uint8_t* in, uint8_t* out,
                std::size_t blocks) {
  CbcDecryptPasses<u64x2>(s, iv, in, out, blocks);
  CbcDecryptPasses<u64>(s, iv, in, out, blocks);
  if (blocks == 0) return;
  // One to three blocks left: a last pass of four with zero padding.
  uint8_t c[16 + 64] = {};
  std::memcpy(c, iv, 16);
  std::memcpy(c + 16, in, 16 * blocks);
  u64 q[8];
  Load(q, c + 16);
  DecryptPlanes(s, q);
  uint8_t p[64];
  Store(p, q);
  for (std::size_t j = 0; j < 16 * blocks; ++j) out[j] = static_cast<uint8_t>(p[j] ^ c[j]);
  std::memcpy(iv, c + 16 * blocks, 16);
}

VANDREL_CT_INLINE void Increment(uint8_t* counter) {
  unsigned carry = 1;
  for (int i = 15; i >= 0; --i) {
    carry += counter[i];
    counter[i] = static_cast<uint8_t>(carry);
    carry >>= 8;
  }
}

// Keystream of `bytes` (at most one pass) XORed into out.
template <typename W>
VANDREL_CT_INLINE void CtrPass(const Schedule& s, uint8_t* counter, const uint8_t* in, uint8_t* out,
                               std::size_t bytes) {
  constexpr std::size_t kBytes = 8 * sizeof(W);
  uint8_t ks[kBytes];
  for (std::size_t k = 0; k < kBytes; k += 16) {
    std::memcpy(ks + k, counter, 16);
    if (k < bytes) Increment(counter);
  }
  W q[8];
  Load(q, ks);
  EncryptPlanes(s, q);
  Store(ks, q);
  for (std::size_t j = 0; j < bytes; ++j) out[j] = static_cast<uint8_t>(in[j] ^ ks[j]);
}

void CtrXcrypt(const Schedule& s, uint8_t* counter, const uint8_t* in, uint8_t* out,
               std::size_t length) {
  for (; length >= 128; length -= 128, in += 128, out += 128) {
    CtrPass<u64x2>(s, counter, in, out, 128);
  }
  while (length > 0) {
    const std::size_t bytes = length < 64 ? length : 64;
    CtrPass<u64>(s, counter, in, out, bytes);
    in += bytes;
    out += bytes;
    length -= bytes;
  }
}

constexpr Backend kPortable = {"portable", ExpandKey,  EncryptBlock, DecryptBlock,
                               CbcEncrypt, CbcDecrypt, CtrXcrypt,    nullptr};

}  // namespace

const Backend& PortableBackend() { return kPortable; }

}  // namespace vandrel::aes
