// The few NEON operations the codec's vector loops use that AArch64 has as
// single instructions (across-vector minimum and maximum, a 16-byte table
// look-up) and 32-bit ARM builds from pairwise steps, so that each loop is
// written once for both. Included only where __ARM_NEON is defined.
#ifndef VANDREL_CODEC_NEON_OPS_H
#define VANDREL_CODEC_NEON_OPS_H

#include <arm_neon.h>

#include <cstdint>

namespace vandrel::neon {

#if defined(__aarch64__)
inline uint8_t MaxAcross(uint8x16_t v) { return vmaxvq_u8(v); }
inline uint8_t MinAcross(uint8x16_t v) { return vminvq_u8(v); }
inline uint16_t MaxAcross(uint16x8_t v) { return vmaxvq_u16(v); }
inline uint16_t MinAcross(uint16x8_t v) { return vminvq_u16(v); }
// table[index] for each lane; every index is below 16.
inline uint8x16_t Lookup16(uint8x16_t table, uint8x16_t index) { return vqtbl1q_u8(table, index); }
#else
inline uint8_t MaxAcross(uint8x16_t v) {
  uint8x8_t m = vmax_u8(vget_low_u8(v), vget_high_u8(v));
  m = vpmax_u8(m, m);
  m = vpmax_u8(m, m);
  m = vpmax_u8(m, m);
  return vget_lane_u8(m, 0);
}
inline uint8_t MinAcross(uint8x16_t v) {
  uint8x8_t m = vmin_u8(vget_low_u8(v), vget_high_u8(v));
  m = vpmin_u8(m, m);
  m = vpmin_u8(m, m);
  m = vpmin_u8(m, m);
  return vget_lane_u8(m, 0);
}
inline uint16_t MaxAcross(uint16x8_t v) {
  uint16x4_t m = vmax_u16(vget_low_u16(v), vget_high_u16(v));
  m = vpmax_u16(m, m);
  m = vpmax_u16(m, m);
  return vget_lane_u16(m, 0);
}
inline uint16_t MinAcross(uint16x8_t v) {
  uint16x4_t m = vmin_u16(vget_low_u16(v), vget_high_u16(v));
  m = vpmin_u16(m, m);
  m = vpmin_u16(m, m);
  return vget_lane_u16(m, 0);
}
inline uint8x16_t Lookup16(uint8x16_t table, uint8x16_t index) {
  uint8x8x2_t halves;
  halves.val[0] = vget_low_u8(table);
  halves.val[1] = vget_high_u8(table);
  return vcombine_u8(vtbl2_u8(halves, vget_low_u8(index)), vtbl2_u8(halves, vget_high_u8(index)));
}
#endif

}  // namespace vandrel::neon

#endif  // VANDREL_CODEC_NEON_OPS_H
