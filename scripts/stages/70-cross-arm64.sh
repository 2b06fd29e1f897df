#!/usr/bin/env bash
# 64-bit ARM Linux: the main tree's test cross_arm64 cross-builds the library
# and runs its C++ tests under qemu-aarch64, with the ARMv8 AES back end and
# with the portable one forced. Registered only when the cross toolchain is
# installed (scripts/install-deps.sh test installs it).
source "$(dirname "$0")/stage-lib.bash"

main=${VANDREL_MAIN_BUILD:-build}
if [[ ! -f "$main/CMakeCache.txt" ]]; then
  cmake -S . -B "$main" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANDREL_WERROR=ON
fi
if ! (cd "$main" && ctest -N -L cross | grep -q 'cross_arm64'); then
  figure "arm64 under qemu: not run (cross toolchain not installed)"
  stage_done cross-arm64
  exit 0
fi
(cd "$main" && ctest -L cross --output-on-failure)
figure "arm64 under qemu: C++ suites passed with the armv8 and the portable AES back end"
stage_done cross-arm64
