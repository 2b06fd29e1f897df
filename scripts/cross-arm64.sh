#!/usr/bin/env bash
# Cross-builds vandrel for 64-bit ARM Linux with Debian's aarch64-linux-gnu
# compiler and runs its tests under qemu-aarch64, twice: with the AES back end
# the library detects (the ARMv8 instructions, which qemu provides) and with
# the portable back end forced through VANDREL_AES_BACKEND=portable. Each run
# checks that the back end it means is the one in use.
#   scripts/cross-arm64.sh [BUILD_DIR [CMAKE_ARGS...]]   (default build-linux-arm64, the preset's tree)
# Needs the cross packages: scripts/install-deps.sh cross installs them.
# The tree is configured by preset linux-arm64
# (cmake/toolchains/aarch64-linux-gnu.cmake, the JVM suites off) in BUILD_DIR;
# CMAKE_ARGS override the preset's.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-linux-arm64}
shift || true
cmake=${CMAKE:-cmake}
ctest=${CTEST:-ctest}
jobs=$(nproc)

missing=()
for program in aarch64-linux-gnu-g++ qemu-aarch64; do
  command -v "$program" > /dev/null || missing+=("$program")
done
for file in cmake/jsoncpp/jsoncppConfig.cmake libgtest.a libcrypto.so; do
  [[ -e /usr/lib/aarch64-linux-gnu/$file ]] || missing+=("/usr/lib/aarch64-linux-gnu/$file")
done
if ((${#missing[@]} > 0)); then
  echo "cross-arm64: missing ${missing[*]}; scripts/install-deps.sh cross installs them" >&2
  exit 1
fi

"$cmake" -S "$root" --preset linux-arm64 -B "$build" "$@"
"$cmake" --build "$build" -j "$jobs"

# The library really is an arm64 object.
if ! readelf -h "$build/libvandrel.so" | grep -q 'Machine:.*AArch64'; then
  echo "cross-arm64: $build/libvandrel.so is not an AArch64 object" >&2
  exit 1
fi

cd "$build"
echo "=== arm64 under qemu, AES back end as detected (expected: armv8)"
env -u VANDREL_AES_BACKEND VANDREL_EXPECT_AES_BACKEND=armv8 \
  "$ctest" -j "$jobs" --output-on-failure --timeout 900 -LE heavy
echo "=== arm64 under qemu, portable AES back end forced"
env VANDREL_AES_BACKEND=portable VANDREL_EXPECT_AES_BACKEND=portable \
  "$ctest" -j "$jobs" --output-on-failure --timeout 900 -LE heavy
