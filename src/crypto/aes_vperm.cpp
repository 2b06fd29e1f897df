// AES-128 with byte shuffles (SSSE3 PSHUFB on x86, TBL on AArch64, VTBL on
// 32-bit ARM NEON): the back end for CPUs without AES instructions. It is
// constant time: the only look-ups indexed by secret data are shuffles whose
// 16-byte table sits in vector registers, there is no memory access at a
// secret address and no branch on secret data. It is several times faster
// than the bitsliced portable back end on CBC encryption, whose blocks come
// one after the other (a shuffle S-box works on one block at full width),
// and still well below AES-NI or the ARMv8 instructions. CBC decryption and
// CTR keep four blocks in flight to cover the shuffles' latency. x86 builds
// reach it only through target attributes and after cpuid reports SSSE3;
// AArch64 always has NEON. 32-bit ARM builds this file with NEON (see
// CMakeLists.txt) and uses it once the kernel reports NEON (getauxval);
// there a 16-byte shuffle is two VTBL look-ups, one per 64-bit half of the
// index, into the table held as a pair of 64-bit registers.
//
// The S-box. AES works in GF(2^8) = GF(2)[x]/(x^8 + x^4 + x^3 + x + 1).
// Let GF(16) = GF(2)[y]/(y^4 + y + 1), embedded in GF(2^8) through a root g
// of y^4 + y + 1; pick the smallest l in GF(16) for which t^2 + t + l has no
// root in GF(16), and a root s of it in GF(2^8). Then every byte is
// x = i + k s with nibbles i, k in GF(16), and a GF(2)-linear change of
// basis M takes a byte to the pair (i, k) as high and low nibble. With
// j = i + k (x's conjugate over GF(16) is x' = j + k s) and the norm
// N = x x' = l k^2 + i j:
//   io = 1/(1/i + 1/(l k)) + j = N / ((l + 1) i + l j)
//   jo = 1/(1/j + 1/(l k)) + i = N / (l i + (l + 1) j)
//   1/x = (1/io) e1 + (1/jo) e2   with e1 = l + s, e2 = l + 1 + s.
// So the inverse takes five shuffles of nibble tables (1/n and 1/(l n)),
// and the S-box output is T1[io] ^ T2[jo] for two tables of 16 bytes that
// also carry the affine map (less its constant), the multiples MixColumns
// or InvMixColumns need, and the basis the next round works in. The value
// "infinity" (1/0) is written 0x80: a shuffle gives 0 for an index with the
// top bit set (and TBL and VTBL for any index above 15), so 1/infinity is
// 0 for free, and infinity plus a nibble stays infinity. Every table below is
// computed at compile time from that arithmetic (Build), and a
// static_assert runs the whole construction, shuffles modelled byte by
// byte, over all 256 bytes against the S-box and its inverse computed
// straight from the field.
//
// Between rounds the encryption state is kept in the basis M, the
// decryption state in M after the inverse affine map (D below), so a round
// is ShiftRows (one shuffle), the inverse (five), four (encryption) or
// eight (decryption) output shuffles, byte rotations inside the columns for
// MixColumns and the round key, stored in the same basis. The affine
// constant 0x63 is added per round rather than folded into the keys, so an
// all-zero schedule still means all-zero round keys.
#include "crypto/aes_backend.h"

#if defined(__x86_64__) || defined(__i386__) ||                             \
    ((defined(__aarch64__) || (defined(__arm__) && defined(__ARM_NEON))) && \
     __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__)

#include <cstring>

#if defined(__aarch64__)
#include <arm_neon.h>
#define VANDREL_VPERM inline
#elif defined(__arm__)
#include <arm_neon.h>
#include <sys/auxv.h>
#ifndef HWCAP_NEON
#define HWCAP_NEON (1UL << 12)
#endif
#define VANDREL_VPERM inline
#else
#include <cpuid.h>
#include <tmmintrin.h>
#define VANDREL_VPERM inline __attribute__((target("ssse3")))
#endif

namespace vandrel::aes {
namespace {

// ---------------------------------------------------------------------------
// Field arithmetic and the tables, all at compile time.

constexpr uint8_t Mul256(uint8_t a, uint8_t b) {
  unsigned r = 0, x = a;
  for (int i = 0; i < 8; ++i) {
    if ((b >> i) & 1) r ^= x;
    x <<= 1;
    if (x & 0x100) x ^= 0x11b;
  }
  return static_cast<uint8_t>(r);
}

constexpr uint8_t Mul16(uint8_t a, uint8_t b) {
  unsigned r = 0, x = a;
  for (int i = 0; i < 4; ++i) {
    if ((b >> i) & 1) r ^= x;
    x <<= 1;
    if (x & 0x10) x ^= 0x13;
  }
  return static_cast<uint8_t>(r);
}

// 0 for 0.
constexpr uint8_t Inv16(uint8_t a) {
  for (unsigned b = 1; b < 16; ++b) {
    if (Mul16(a, static_cast<uint8_t>(b)) == 1) return static_cast<uint8_t>(b);
  }
  return 0;
}

// a^254, which is 0 for 0, by square and multiply.
constexpr uint8_t Inv256(uint8_t a) {
  uint8_t r = 1, power = a;
  for (unsigned e = 254; e != 0; e >>= 1) {
    if (e & 1) r = Mul256(r, power);
    power = Mul256(power, power);
  }
  return r;
}

constexpr uint8_t Rotl8(uint8_t x, int n) {
  return static_cast<uint8_t>((x << n) | (x >> (8 - n)));
}

// The linear part of the S-box's affine map, and its inverse.
constexpr uint8_t Affine(uint8_t x) {
  return static_cast<uint8_t>(x ^ Rotl8(x, 1) ^ Rotl8(x, 2) ^ Rotl8(x, 3) ^ Rotl8(x, 4));
}
constexpr uint8_t InvAffine(uint8_t x) {
  return static_cast<uint8_t>(Rotl8(x, 1) ^ Rotl8(x, 3) ^ Rotl8(x, 6));
}

constexpr uint8_t kInfinity = 0x80;

struct alignas(16) Table {
  uint8_t b[16];
};

struct Tables {
  Table inv;            // 1/n
  Table inv_ln;         // 1/(l n)
  Table enc_in[2];      // M of the low and of the high nibble of a byte
  Table dec_in[2];      // D = M after the inverse affine map, likewise
  Table enc_sub[2];     // M(A(z)) for z = (1/io) e1 and z = (1/jo) e2
  Table enc_sub2[2];    // M(2 A(z)), likewise
  Table enc_last[2];    // A(z), in the AES basis
  Table dec_mul[4][2];  // D(c z) for c = 9, 11, 13, 14
  Table dec_last[2];    // z, in the AES basis
  Table shift_rows, inv_shift_rows, rot1, rot2;
  uint8_t enc_constant;  // M(0x63)
  uint8_t dec_constant;  // M(InvAffine(0x63)), that is M(0x05)
  // Also kept for the checks below.
  uint8_t m[256];
};

constexpr Tables Build() {
  Tables t{};
  // g: a root of y^4 + y + 1 in GF(2^8); phi maps GF(16) into GF(2^8).
  uint8_t g = 0;
  for (unsigned c = 2; c < 256 && g == 0; ++c) {
    const uint8_t x = static_cast<uint8_t>(c);
    const uint8_t x2 = Mul256(x, x);
    if ((Mul256(x2, x2) ^ x ^ 1) == 0) g = x;
  }
  uint8_t phi[16] = {};
  for (unsigned n = 0; n < 16; ++n) {
    uint8_t v = 0, power = 1;
    for (int bit = 0; bit < 4; ++bit) {
      if ((n >> bit) & 1) v ^= power;
      power = Mul256(power, g);
    }
    phi[n] = v;
  }
  // l: t^2 + t + l irreducible over GF(16); s: a root of it in GF(2^8).
  uint8_t l = 0;
  for (unsigned c = 1; c < 16 && l == 0; ++c) {
    bool root = false;
    for (unsigned r = 0; r < 16; ++r) {
      const uint8_t rr = static_cast<uint8_t>(r);
      if ((Mul16(rr, rr) ^ rr ^ c) == 0) root = true;
    }
    if (!root) l = static_cast<uint8_t>(c);
  }
  uint8_t s = 0;
  for (unsigned c = 2; c < 256 && s == 0; ++c) {
    const uint8_t x = static_cast<uint8_t>(c);
    if ((Mul256(x, x) ^ x ^ phi[l]) == 0) s = x;
  }
  // M: the byte i + k s goes to (i << 4) | k.
  for (unsigned v = 0; v < 256; ++v) {
    const uint8_t x = static_cast<uint8_t>(phi[v >> 4] ^ Mul256(phi[v & 15], s));
    t.m[x] = static_cast<uint8_t>(v);
  }
  const uint8_t e[2] = {static_cast<uint8_t>(phi[l] ^ s), static_cast<uint8_t>(phi[l] ^ 1 ^ s)};
  const uint8_t dec_factor[4] = {9, 11, 13, 14};
  for (unsigned n = 0; n < 16; ++n) {
    const uint8_t nn = static_cast<uint8_t>(n);
    t.inv.b[n] = n == 0 ? kInfinity : Inv16(nn);
    t.inv_ln.b[n] = n == 0 ? kInfinity : Inv16(Mul16(l, nn));
    for (int half = 0; half < 2; ++half) {
      const uint8_t byte = static_cast<uint8_t>(half == 0 ? n : n << 4);
      t.enc_in[half].b[n] = t.m[byte];
      t.dec_in[half].b[n] = t.m[InvAffine(byte)];
      // The inverse's part carried by io (half 0) or jo (half 1) = n.
      const uint8_t z = Mul256(phi[Inv16(nn)], e[half]);
      t.enc_sub[half].b[n] = t.m[Affine(z)];
      t.enc_sub2[half].b[n] = t.m[Mul256(2, Affine(z))];
      t.enc_last[half].b[n] = Affine(z);
      for (int c = 0; c < 4; ++c)
        t.dec_mul[c][half].b[n] = t.m[InvAffine(Mul256(dec_factor[c], z))];
      t.dec_last[half].b[n] = z;
    }
  }
  // Byte 4c + r is row r of column c.
  for (unsigned c = 0; c < 4; ++c) {
    for (unsigned r = 0; r < 4; ++r) {
      t.shift_rows.b[4 * c + r] = static_cast<uint8_t>(4 * ((c + r) % 4) + r);
      t.inv_shift_rows.b[4 * c + r] = static_cast<uint8_t>(4 * ((c + 4 - r) % 4) + r);
      t.rot1.b[4 * c + r] = static_cast<uint8_t>(4 * c + (r + 1) % 4);
      t.rot2.b[4 * c + r] = static_cast<uint8_t>(4 * c + (r + 2) % 4);
    }
  }
  t.enc_constant = t.m[0x63];
  t.dec_constant = t.m[InvAffine(0x63)];
  return t;
}

constexpr Tables kTables = Build();

// The compile-time model of the shuffle; an index must be a nibble or have
// its top bit set, where PSHUFB, TBL and VTBL agree.
struct Lane {
  uint8_t value;
  bool ok;
};
constexpr Lane Shuffle(const Table& table, Lane index) {
  if (!index.ok || (index.value >= 16 && index.value < 0x80)) return {0, false};
  return {index.value >= 0x80 ? uint8_t{0} : table.b[index.value], true};
}
constexpr Lane Xor(Lane a, Lane b) {
  return {static_cast<uint8_t>(a.value ^ b.value), a.ok && b.ok};
}

struct Inverted {
  Lane io, jo;
};
constexpr Inverted InvertModel(uint8_t v) {
  const Lane i = {static_cast<uint8_t>(v >> 4), true}, k = {static_cast<uint8_t>(v & 15), true};
  const Lane lk = Shuffle(kTables.inv_ln, k);
  const Lane j = Xor(i, k);
  return {Xor(Shuffle(kTables.inv, Xor(Shuffle(kTables.inv, i), lk)), j),
          Xor(Shuffle(kTables.inv, Xor(Shuffle(kTables.inv, j), lk)), i)};
}

constexpr bool SboxModelHolds() {
  for (unsigned n = 0; n < 256; ++n) {
    const uint8_t x = static_cast<uint8_t>(n);
    // Encryption: the byte enters in the AES basis, as in the first round.
    const Lane lo = {static_cast<uint8_t>(x & 15), true}, hi = {static_cast<uint8_t>(x >> 4), true};
    const Lane m = Xor(Shuffle(kTables.enc_in[0], lo), Shuffle(kTables.enc_in[1], hi));
    if (!m.ok || m.value != kTables.m[x]) return false;
    const Inverted e = InvertModel(m.value);
    const Lane sub = Xor(Shuffle(kTables.enc_last[0], e.io), Shuffle(kTables.enc_last[1], e.jo));
    const uint8_t sbox = static_cast<uint8_t>(Affine(Inv256(x)) ^ 0x63);
    if (!sub.ok || (sub.value ^ 0x63) != sbox) return false;
    const Lane mid = Xor(Shuffle(kTables.enc_sub[0], e.io), Shuffle(kTables.enc_sub[1], e.jo));
    const Lane mid2 = Xor(Shuffle(kTables.enc_sub2[0], e.io), Shuffle(kTables.enc_sub2[1], e.jo));
    if ((mid.value ^ kTables.enc_constant) != kTables.m[sbox]) return false;
    if (mid2.value != kTables.m[Mul256(2, static_cast<uint8_t>(sbox ^ 0x63))]) return false;
    // Decryption: the inverse S-box of sbox must give x back.
    const Lane lo2 = {static_cast<uint8_t>(sbox & 15), true};
    const Lane hi2 = {static_cast<uint8_t>(sbox >> 4), true};
    const Lane d = Xor(Shuffle(kTables.dec_in[0], lo2), Shuffle(kTables.dec_in[1], hi2));
    const Inverted di = InvertModel(static_cast<uint8_t>(d.value ^ kTables.dec_constant));
    const Lane back = Xor(Shuffle(kTables.dec_last[0], di.io), Shuffle(kTables.dec_last[1], di.jo));
    if (!d.ok || !back.ok || back.value != x) return false;
    const Lane n9 =
        Xor(Shuffle(kTables.dec_mul[0][0], di.io), Shuffle(kTables.dec_mul[0][1], di.jo));
    if (n9.value != kTables.m[InvAffine(Mul256(9, x))]) return false;
  }
  return true;
}
static_assert(SboxModelHolds(), "the shuffle S-box disagrees with the field");

// ---------------------------------------------------------------------------
// Vector operations.

#if defined(__aarch64__) || defined(__arm__)
using V = uint8x16_t;
VANDREL_VPERM V Load(const uint8_t* p) { return vld1q_u8(p); }
VANDREL_VPERM void Store(uint8_t* p, V x) { vst1q_u8(p, x); }
VANDREL_VPERM V Load(const Table& t) { return vld1q_u8(t.b); }
#if defined(__aarch64__)
VANDREL_VPERM V Shuffle(V table, V index) { return vqtbl1q_u8(table, index); }
#else
VANDREL_VPERM V Shuffle(V table, V index) {
  const uint8x8x2_t halves = {{vget_low_u8(table), vget_high_u8(table)}};
  return vcombine_u8(vtbl2_u8(halves, vget_low_u8(index)), vtbl2_u8(halves, vget_high_u8(index)));
}
#endif
VANDREL_VPERM V Xor(V a, V b) { return veorq_u8(a, b); }
VANDREL_VPERM V Splat(uint8_t x) { return vdupq_n_u8(x); }
VANDREL_VPERM V LowNibbles(V x) { return vandq_u8(x, vdupq_n_u8(15)); }
VANDREL_VPERM V HighNibbles(V x) { return vshrq_n_u8(x, 4); }
VANDREL_VPERM V SplatWord(uint32_t w) { return vreinterpretq_u8_u32(vdupq_n_u32(w)); }
VANDREL_VPERM uint32_t FirstWord(V x) { return vgetq_lane_u32(vreinterpretq_u32_u8(x), 0); }
#else
using V = __m128i;
VANDREL_VPERM V Load(const uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
VANDREL_VPERM void Store(uint8_t* p, V x) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), x); }
VANDREL_VPERM V Load(const Table& t) {
  return _mm_load_si128(reinterpret_cast<const __m128i*>(t.b));
}
VANDREL_VPERM V Shuffle(V table, V index) { return _mm_shuffle_epi8(table, index); }
VANDREL_VPERM V Xor(V a, V b) { return _mm_xor_si128(a, b); }
VANDREL_VPERM V Splat(uint8_t x) { return _mm_set1_epi8(static_cast<char>(x)); }
VANDREL_VPERM V LowNibbles(V x) { return _mm_and_si128(x, _mm_set1_epi8(15)); }
VANDREL_VPERM V HighNibbles(V x) { return _mm_and_si128(_mm_srli_epi16(x, 4), _mm_set1_epi8(15)); }
VANDREL_VPERM V SplatWord(uint32_t w) { return _mm_set1_epi32(static_cast<int>(w)); }
VANDREL_VPERM uint32_t FirstWord(V x) { return static_cast<uint32_t>(_mm_cvtsi128_si32(x)); }
#endif

// A GF(2)-linear map of every byte, given as its images of the low and the
// high nibble.
VANDREL_VPERM V MapBytes(const Table* map, V x) {
  return Xor(Shuffle(Load(map[0]), LowNibbles(x)), Shuffle(Load(map[1]), HighNibbles(x)));
}

// io and jo of every byte of v, which is in the basis M.
VANDREL_VPERM void Invert(V v, V& io, V& jo) {
  const V inv = Load(kTables.inv);
  const V i = HighNibbles(v), k = LowNibbles(v);
  const V lk = Shuffle(Load(kTables.inv_ln), k);
  const V j = Xor(i, k);
  io = Xor(Shuffle(inv, Xor(Shuffle(inv, i), lk)), j);
  jo = Xor(Shuffle(inv, Xor(Shuffle(inv, j), lk)), i);
}

VANDREL_VPERM V Lookup(const Table* halves, V io, V jo) {
  return Xor(Shuffle(Load(halves[0]), io), Shuffle(Load(halves[1]), jo));
}

// S-box of every byte, AES basis in and out.
VANDREL_VPERM V SubBytes(V x) {
  V io, jo;
  Invert(MapBytes(kTables.enc_in, x), io, jo);
  return Xor(Lookup(kTables.enc_last, io, jo), Splat(0x63));
}

// ---------------------------------------------------------------------------
// Key schedule. Layout: eleven encryption round keys, then eleven for the
// equivalent inverse cipher in the order they are used. Encryption keys 1-9
// are in the basis M, decryption keys 1-9 (InvMixColumns of the key) in the
// basis D; the first and last of each are in the AES basis.
constexpr int kDecrypt = 11;

const uint8_t* KeyBytes(const Schedule& s, int i) {
  return reinterpret_cast<const uint8_t*>(s.words) + 16 * i;
}

// Doubles every byte of a word in GF(2^8), without branches.
inline uint32_t Double(uint32_t w) {
  const uint32_t high = (w >> 7) & 0x01010101u;
  return ((w & 0x7f7f7f7fu) << 1) ^ (high << 4) ^ (high << 3) ^ (high << 1) ^ high;
}

inline uint32_t RotateBytes(uint32_t w, int n) { return (w >> (8 * n)) | (w << (32 - 8 * n)); }

// InvMixColumns of a column, byte r (lowest first) being row r.
inline uint32_t InvMixColumn(uint32_t w) {
  const uint32_t w2 = Double(w), w4 = Double(w2), w8 = Double(w4);
  return (w8 ^ w4 ^ w2) ^ RotateBytes(w8 ^ w2 ^ w, 1) ^ RotateBytes(w8 ^ w4 ^ w, 2) ^
         RotateBytes(w8 ^ w, 3);
}

VANDREL_VPERM void ExpandKey(Schedule& s, const uint8_t* key) {
  static const uint8_t kRcon[10] = {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80, 0x1b, 0x36};
  // Words in memory order, byte 0 lowest.
  uint32_t w[44];
  std::memcpy(w, key, 16);
  for (int i = 4; i < 44; ++i) {
    uint32_t t = w[i - 1];
    if (i % 4 == 0) t = FirstWord(SubBytes(SplatWord(RotateBytes(t, 1)))) ^ kRcon[i / 4 - 1];
    w[i] = w[i - 4] ^ t;
  }
  uint8_t* out = reinterpret_cast<uint8_t*>(s.words);
  for (int r = 0; r < 11; ++r) {
    uint8_t rk[16], inv_mixed[16];
    std::memcpy(rk, w + 4 * r, 16);
    for (int c = 0; c < 4; ++c) {
      const uint32_t col = InvMixColumn(w[4 * r + c]);
      std::memcpy(inv_mixed + 4 * c, &col, 4);
    }
    const bool edge = r == 0 || r == 10;
    Store(out + 16 * r, edge ? Load(rk) : MapBytes(kTables.enc_in, Load(rk)));
    Store(out + 16 * (kDecrypt + 10 - r),
          edge ? Load(rk) : MapBytes(kTables.dec_in, Load(inv_mixed)));
  }
}

// ---------------------------------------------------------------------------
// Rounds, over N blocks side by side.

template <int N>
VANDREL_VPERM void Encrypt(const Schedule& s, V* x) {
  const V shift_rows = Load(kTables.shift_rows);
  const V rot1 = Load(kTables.rot1), rot2 = Load(kTables.rot2);
  const V constant = Splat(kTables.enc_constant);
  const V k0 = Load(KeyBytes(s, 0));
  VANDREL_UNROLL
  for (int b = 0; b < N; ++b) x[b] = MapBytes(kTables.enc_in, Xor(x[b], k0));
  for (int r = 1; r < 10; ++r) {
    const V key = Xor(Load(KeyBytes(s, r)), constant);
    VANDREL_UNROLL
    for (int b = 0; b < N; ++b) {
      V io, jo;
      Invert(Shuffle(x[b], shift_rows), io, jo);
      const V a = Lookup(kTables.enc_sub, io, jo);
      const V a2 = Lookup(kTables.enc_sub2, io, jo);
      // MixColumns: 2 a[r] + 3 a[r+1] + a[r+2] + a[r+3] in each column.
      const V mixed =
          Xor(Xor(a2, Shuffle(Xor(a, a2), rot1)), Shuffle(Xor(a, Shuffle(a, rot1)), rot2));
      x[b] = Xor(mixed, key);
    }
  }
  const V last = Xor(Load(KeyBytes(s, 10)), Splat(0x63));
  VANDREL_UNROLL
  for (int b = 0; b < N; ++b) {
    V io, jo;
    Invert(Shuffle(x[b], shift_rows), io, jo);
    x[b] = Xor(Lookup(kTables.enc_last, io, jo), last);
  }
}

template <int N>
VANDREL_VPERM void Decrypt(const Schedule& s, V* x) {
  const V inv_shift_rows = Load(kTables.inv_shift_rows);
  const V rot1 = Load(kTables.rot1);
  const V constant = Splat(kTables.dec_constant);
  const V k0 = Load(KeyBytes(s, kDecrypt));
  VANDREL_UNROLL
  for (int b = 0; b < N; ++b) x[b] = Xor(MapBytes(kTables.dec_in, Xor(x[b], k0)), constant);
  for (int r = 1; r < 10; ++r) {
    const V key = Xor(Load(KeyBytes(s, kDecrypt + r)), constant);
    VANDREL_UNROLL
    for (int b = 0; b < N; ++b) {
      V io, jo;
      Invert(Shuffle(x[b], inv_shift_rows), io, jo);
      // InvMixColumns: 14 z[r] + 11 z[r+1] + 13 z[r+2] + 9 z[r+3], as
      // 14 z + rot(11 z + rot(13 z + rot(9 z))).
      V acc = Lookup(kTables.dec_mul[0], io, jo);
      acc = Xor(Lookup(kTables.dec_mul[2], io, jo), Shuffle(acc, rot1));
      acc = Xor(Lookup(kTables.dec_mul[1], io, jo), Shuffle(acc, rot1));
      acc = Xor(Lookup(kTables.dec_mul[3], io, jo), Shuffle(acc, rot1));
      x[b] = Xor(acc, key);
    }
  }
  const V last = Load(KeyBytes(s, kDecrypt + 10));
  VANDREL_UNROLL
  for (int b = 0; b < N; ++b) {
    V io, jo;
    Invert(Shuffle(x[b], inv_shift_rows), io, jo);
    x[b] = Xor(Lookup(kTables.dec_last, io, jo), last);
  }
}

// Blocks in flight in CBC decryption and CTR.
constexpr int kLanes = 4;

VANDREL_VPERM void EncryptBlock(const Schedule& s, const uint8_t* in, uint8_t* out) {
  V x = Load(in);
  Encrypt<1>(s, &x);
  Store(out, x);
}

VANDREL_VPERM void DecryptBlock(const Schedule& s, const uint8_t* in, uint8_t* out) {
  V x = Load(in);
  Decrypt<1>(s, &x);
  Store(out, x);
}

VANDREL_VPERM void CbcEncrypt(const Schedule& s, uint8_t* iv, const uint8_t* in, uint8_t* out,
                              std::size_t blocks) {
  V x = Load(iv);
  for (std::size_t i = 0; i < blocks; ++i, in += 16, out += 16) {
    x = Xor(x, Load(in));
    Encrypt<1>(s, &x);
    Store(out, x);
  }
  Store(iv, x);
}

VANDREL_VPERM void CbcDecrypt(const Schedule& s, uint8_t* iv, const uint8_t* in, uint8_t* out,
                              std::size_t blocks) {
  V chain = Load(iv);
  for (; blocks >= kLanes; blocks -= kLanes, in += 16 * kLanes, out += 16 * kLanes) {
    V c[kLanes], x[kLanes];
    VANDREL_UNROLL
    for (int b = 0; b < kLanes; ++b) x[b] = c[b] = Load(in + 16 * b);
    Decrypt<kLanes>(s, x);
    VANDREL_UNROLL
    for (int b = 0; b < kLanes; ++b) {
      Store(out + 16 * b, Xor(x[b], chain));
      chain = c[b];
    }
  }
  for (; blocks > 0; --blocks, in += 16, out += 16) {
    const V c = Load(in);
    V x = c;
    Decrypt<1>(s, &x);
    Store(out, Xor(x, chain));
    chain = c;
  }
  Store(iv, chain);
}

inline uint64_t LoadBigEndian64(const uint8_t* p) {
  uint64_t x = 0;
  for (int i = 0; i < 8; ++i) x = x << 8 | p[i];
  return x;
}

inline void StoreBigEndian64(uint8_t* p, uint64_t x) {
  for (int i = 7; i >= 0; --i, x >>= 8) p[i] = static_cast<uint8_t>(x);
}

VANDREL_VPERM void CtrXcrypt(const Schedule& s, uint8_t* counter, const uint8_t* in, uint8_t* out,
                             std::size_t length) {
  uint64_t high = LoadBigEndian64(counter);
  uint64_t low = LoadBigEndian64(counter + 8);
  while (length >= 16 * kLanes) {
    uint8_t blocks[16 * kLanes];
    V x[kLanes];
    VANDREL_UNROLL
    for (int b = 0; b < kLanes; ++b) {
      StoreBigEndian64(blocks + 16 * b, high);
      StoreBigEndian64(blocks + 16 * b + 8, low);
      if (++low == 0) ++high;
      x[b] = Load(blocks + 16 * b);
    }
    Encrypt<kLanes>(s, x);
    VANDREL_UNROLL
    for (int b = 0; b < kLanes; ++b) Store(out + 16 * b, Xor(x[b], Load(in + 16 * b)));
    in += 16 * kLanes;
    out += 16 * kLanes;
    length -= 16 * kLanes;
  }
  while (length > 0) {
    uint8_t block[16];
    StoreBigEndian64(block, high);
    StoreBigEndian64(block + 8, low);
    if (++low == 0) ++high;
    V x = Load(block);
    Encrypt<1>(s, &x);
    const std::size_t n = length < 16 ? length : 16;
    if (n == 16) {
      Store(out, Xor(x, Load(in)));
    } else {
      Store(block, x);
      for (std::size_t j = 0; j < n; ++j) out[j] = static_cast<uint8_t>(in[j] ^ block[j]);
    }
    in += n;
    out += n;
    length -= n;
  }
  StoreBigEndian64(counter, high);
  StoreBigEndian64(counter + 8, low);
}

bool CpuHasShuffles() {
#if defined(__aarch64__)
  return true;
#elif defined(__arm__)
  return (getauxval(AT_HWCAP) & HWCAP_NEON) != 0;
#else
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) return false;
  return (ecx & bit_SSSE3) != 0;
#endif
}

constexpr Backend kVperm = {"vperm",    ExpandKey,  EncryptBlock, DecryptBlock,
                            CbcEncrypt, CbcDecrypt, CtrXcrypt,    nullptr};

}  // namespace

const Backend* VpermBackend() {
  static const bool usable = CpuHasShuffles();
  return usable ? &kVperm : nullptr;
}

}  // namespace vandrel::aes

#else  // no shuffle back end for this target

namespace vandrel::aes {
const Backend* VpermBackend() { return nullptr; }
}  // namespace vandrel::aes

#endif
