# 64-bit ARM Linux with Debian's cross compiler and the arm64 multiarch
# libraries:
#   dpkg --add-architecture arm64 && apt-get update
#   apt-get install g++-aarch64-linux-gnu qemu-user libjsoncpp-dev:arm64 libgtest-dev:arm64
# Use: cmake -S . -B build-arm64 -G Ninja \
#        -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/aarch64-linux-gnu.cmake -DVANDREL_JVM_TESTS=OFF
# or scripts/cross-arm64.sh, which also runs the tests under qemu.
#
# Test binaries run through qemu-aarch64 (CMAKE_CROSSCOMPILING_EMULATOR), so
# ctest in the cross tree works as on the host. The JDK's jni.h is the same
# for every Linux target, so the host JDK's headers serve here too.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
# Debian's multiarch layout: arm64 libraries live in /usr/lib/aarch64-linux-gnu
# beside the host's, their CMake packages in /usr/lib/aarch64-linux-gnu/cmake.
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

# The cross toolchain's own sysroot first, then the multiarch tree. Headers
# and packages of other architectures are never picked: find_library and
# find_package only look in the aarch64-linux-gnu folders of /usr/lib.
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
# pkg-config (jsoncpp's fallback) must read the arm64 .pc files.
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig")

# qemu-user's loader prefix is the cross toolchain's sysroot, whose ld.so
# must load the libc of the same sysroot: the guest's search path lists the
# sysroot's lib folder before the multiarch one (jsoncpp, libcrypto), never
# /lib/aarch64-linux-gnu. (A multiarch libc6:arm64 of another release beside
# that ld.so makes threaded programs hang on their first contended mutex.)
set(VANDREL_QEMU_AARCH64 qemu-aarch64 CACHE STRING "qemu-user binary that runs the arm64 tests")
set(CMAKE_CROSSCOMPILING_EMULATOR
  "${VANDREL_QEMU_AARCH64};-L;/usr/aarch64-linux-gnu;-E;LD_LIBRARY_PATH=/usr/aarch64-linux-gnu/lib:/usr/lib/aarch64-linux-gnu")
