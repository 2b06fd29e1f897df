#!/usr/bin/env bash
# 64-bit ARM Linux: the main tree's test cross_arm64 cross-builds the library
# (preset linux-arm64) and runs its C++ tests under qemu-aarch64, with the
# ARMv8 AES back end and with the portable one forced. 32-bit ARM: the
# cross_armhf_aes_* tests build the AES core statically for armv7-a
# (cmake/toolchains/arm-linux-gnueabihf.cmake, the tree tests/cross/armhf)
# and run its checks under qemu-arm with the armv8, vperm and portable back
# ends; the cross_armhf_codec_* and cross_armhf_scan_* tests run the codec's
# loops and the JSON scans of that tree, portable and compiled for NEON.
# Each is registered only when its cross toolchain is installed
# (scripts/install-deps.sh test installs them).
set -euo pipefail
source "$(dirname "$0")/stage-lib.bash"

stage_tree ci
stage_configure

tests=$(cd "$stage_dir" && ctest -N -L cross)
if ! grep -q 'cross_' <<< "$tests"; then
  figure "arm64 and armhf under qemu: not run (cross toolchains not installed)"
  stage_done cross-arm64
  exit 0
fi
# One at a time: each cross build takes every core.
stage_test -j 1 -L cross
if ((stage_status == 0)); then
  if grep -q 'cross_arm64' <<< "$tests"; then
    figure "arm64 under qemu: C++ suites passed with the armv8 and the portable AES back end"
  else
    figure "arm64 under qemu: not run (cross toolchain not installed)"
  fi
  if grep -q 'cross_armhf_aes' <<< "$tests"; then
    figure "armhf under qemu: AES checks passed with the armv8, vperm and portable back end;" \
      "the codec's loops and the JSON scans passed portable and with NEON"
  else
    figure "armhf under qemu: not run (cross toolchain not installed)"
  fi
fi
stage_finish cross-arm64
