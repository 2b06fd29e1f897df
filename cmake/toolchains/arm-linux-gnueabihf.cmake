# 32-bit ARM Linux (armv7-a, hard float) with Debian's cross compiler
# (scripts/install-deps.sh cross installs it).
# This machine has no armhf jsoncpp or GoogleTest, so the tree built with
# this file here is tests/cross/armhf, the checks of the AES core, the codec
# loops and the JSON scans (the host tree's test cross_armhf_aes_build
# configures it):
#   cmake -S tests/cross/armhf -B build-armhf -G Ninja \
#     -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/arm-linux-gnueabihf.cmake
#
# The baseline is the armv7-a of the armeabi-v7a ABI, with VFP and without
# NEON: what needs NEON or the AES instructions gets them per file
# (src/crypto/CMakeLists.txt) and checks the CPU before it runs.
set(CMAKE_SYSTEM_PROCESSOR arm)
set(VANDREL_CROSS_TRIPLET arm-linux-gnueabihf)
include("${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake")
set(CMAKE_C_FLAGS_INIT "-march=armv7-a+fp -mfloat-abi=hard")
set(CMAKE_CXX_FLAGS_INIT "-march=armv7-a+fp -mfloat-abi=hard")

# Programs of the tree run through qemu-arm, which loads a dynamic one from
# the cross toolchain's sysroot (the check is static and needs none). The
# host tree runs the check itself, on the qemu CPU each of its tests names.
set(VANDREL_QEMU_ARM qemu-arm CACHE STRING "qemu-user binary that runs the armhf programs")
set(CMAKE_CROSSCOMPILING_EMULATOR "${VANDREL_QEMU_ARM};-L;/usr/arm-linux-gnueabihf")
