# 64-bit ARM Linux with Debian's cross compiler and the arm64 multiarch
# libraries (scripts/install-deps.sh cross installs them). Use: cmake --preset linux-arm64 (CMakePresets.json), or
# scripts/cross-arm64.sh, which configures that preset and also runs the
# tests under qemu.
#
# Test binaries run through qemu-aarch64 (CMAKE_CROSSCOMPILING_EMULATOR), so
# ctest in the cross tree works as on the host. The JDK's jni.h is the same
# for every Linux target, so the host JDK's headers serve here too.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(VANDREL_CROSS_TRIPLET aarch64-linux-gnu)
include("${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake")

# qemu-user's loader prefix is the cross toolchain's sysroot, whose ld.so
# must load the libc of the same sysroot: the guest's search path lists the
# sysroot's lib folder before the multiarch one (jsoncpp, libcrypto), never
# /lib/aarch64-linux-gnu. (A multiarch libc6:arm64 of another release beside
# that ld.so makes threaded programs hang on their first contended mutex.)
set(VANDREL_QEMU_AARCH64 qemu-aarch64 CACHE STRING "qemu-user binary that runs the arm64 tests")
set(CMAKE_CROSSCOMPILING_EMULATOR
  "${VANDREL_QEMU_AARCH64};-L;/usr/aarch64-linux-gnu;-E;LD_LIBRARY_PATH=/usr/aarch64-linux-gnu/lib:/usr/lib/aarch64-linux-gnu")
