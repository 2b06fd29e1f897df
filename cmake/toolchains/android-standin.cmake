# A stand-in for the NDK that this machine can run: the library built the
# way the NDK builds it for one Android ABI, against Debian's glibc cross
# sysroots instead of bionic, so that its tests run here (natively on x86
# and x86_64, under qemu-user on the ARM ABIs).
#   cmake -S . -B out/standin-arm64 -G Ninja -DVANDREL_JVM_TESTS=OFF \
#     -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/android-standin.cmake \
#     -DVANDREL_STANDIN_ABI=arm64-v8a        (or armeabi-v7a, x86, x86_64)
# Needs: clang lld qemu-user g++-aarch64-linux-gnu g++-arm-linux-gnueabihf
#        g++-i686-linux-gnu (scripts/install-deps.sh test installs them).
#
# Like the NDK's toolchain file, it sets ANDROID (so the project takes its
# Android path), ANDROID_ABI and ANDROID_PLATFORM, compiles with clang for
# the ABI's baseline and passes the NDK's generic compile and link flags.
# Like the NDK's clang of r23 to r27, it links 64-bit ABIs with 4 KB pages:
# the project's own page size has to win over it. It passes none of what
# the project must set for itself (page size, -z now, RELRO, the version
# script, the static C++ library): the ELF gate (tests/android) checks that
# the project does.
#
# Where the stand-in differs from the NDK: glibc instead of bionic (the
# gate maps glibc's names), libstdc++ instead of libc++, armeabi-v7a with
# the hard-float calling convention (Debian's armhf; Android's is softfp),
# the host JDK's jni.h instead of the NDK's, and __ANDROID__ is not defined,
# so code under `#if defined(__ANDROID__)` is compiled on a device only.
# VANDREL_ANDROID_STANDIN tells the project it is the stand-in: it then
# builds src/platform as the stub liblog and builds the C++ test suites.
set(VANDREL_STANDIN_ABI arm64-v8a CACHE STRING "Android ABI of the stand-in: arm64-v8a, armeabi-v7a, x86 or x86_64")
set_property(CACHE VANDREL_STANDIN_ABI PROPERTY STRINGS arm64-v8a armeabi-v7a x86 x86_64)
# try_compile projects read this file again and need the ABI too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VANDREL_STANDIN_ABI)

# ABI|CMAKE_SYSTEM_PROCESSOR|clang target|Debian multiarch name|baseline
set(_standin_abis
  "arm64-v8a|aarch64|aarch64-linux-gnu|aarch64-linux-gnu|"
  # Android's armeabi-v7a has NEON (the NDK's default since r21); Thumb-2
  # is the NDK's default instruction set.
  "armeabi-v7a|armv7-a|arm-linux-gnueabihf|arm-linux-gnueabihf|-march=armv7-a -mfpu=neon -mthumb -mfloat-abi=hard"
  # Android's x86 ABI is i686 with SSSE3; before API 24 its system code may
  # call in with a stack aligned to 4 bytes only.
  "x86|i686|i686-linux-gnu|i386-linux-gnu|-march=i686 -mssse3 -mstackrealign"
  # Android's x86_64 ABI includes SSE4.2 and POPCNT.
  "x86_64|x86_64|x86_64-linux-gnu|x86_64-linux-gnu|-march=x86-64 -msse4.2 -mpopcnt")
set(_standin_row "")
foreach(_row IN LISTS _standin_abis)
  string(REPLACE "|" ";" _row "${_row}")
  list(GET _row 0 _abi)
  if(_abi STREQUAL VANDREL_STANDIN_ABI)
    set(_standin_row "${_row}")
  endif()
endforeach()
if(NOT _standin_row)
  message(FATAL_ERROR "VANDREL_STANDIN_ABI=${VANDREL_STANDIN_ABI}: not one of arm64-v8a, armeabi-v7a, x86, x86_64")
endif()
list(GET _standin_row 1 _standin_processor)
list(GET _standin_row 2 _standin_target)
list(GET _standin_row 3 _standin_multiarch)
list(GET _standin_row 4 _standin_baseline)

# Linux, not Android: CMake's Android platform file wants a real NDK.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${_standin_processor})
set(ANDROID TRUE)
set(ANDROID_ABI ${VANDREL_STANDIN_ABI})
set(ANDROID_PLATFORM android-21)
set(ANDROID_PLATFORM_LEVEL 21)
set(VANDREL_ANDROID_STANDIN ON CACHE BOOL "The build is the NDK stand-in (cmake/toolchains/android-standin.cmake)" FORCE)

set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET ${_standin_target})
set(CMAKE_CXX_COMPILER_TARGET ${_standin_target})
set(CMAKE_ASM_COMPILER_TARGET ${_standin_target})
set(CMAKE_LIBRARY_ARCHITECTURE ${_standin_multiarch})
# The NDK's archiver and strip: LLVM's, which also read LTO objects.
set(CMAKE_AR llvm-ar CACHE FILEPATH "Archiver")
set(CMAKE_RANLIB llvm-ranlib CACHE FILEPATH "Ranlib")
set(CMAKE_NM llvm-nm CACHE FILEPATH "nm")
set(CMAKE_STRIP llvm-strip CACHE FILEPATH "Strip")
set(CMAKE_OBJCOPY llvm-objcopy CACHE FILEPATH "objcopy")

# The NDK's generic flags (its build/cmake/flags.cmake), after the ABI's
# baseline.
set(_standin_compile "${_standin_baseline} -ffunction-sections -fdata-sections -funwind-tables -fstack-protector-strong -fPIC")
set(_standin_link "-fuse-ld=lld -Wl,--build-id=sha1 -Wl,--fatal-warnings -Wl,--no-undefined -Wl,--no-rosegment")
if(VANDREL_STANDIN_ABI MATCHES "64")
  # What the NDK's clang of r23 to r27 puts on every 64-bit link line,
  # ahead of the project's own flags.
  string(APPEND _standin_link " -Wl,-z,max-page-size=4096")
endif()
string(STRIP "${_standin_compile}" _standin_compile)
foreach(_lang C CXX ASM)
  set(CMAKE_${_lang}_FLAGS_INIT "${_standin_compile}")
endforeach()
foreach(_kind SHARED MODULE EXE)
  set(CMAKE_${_kind}_LINKER_FLAGS_INIT "${_standin_link}")
endforeach()

# The glibc cross sysroot of the ABI (the host's own for x86_64) first, then
# the multiarch tree; programs always from the host.
if(NOT VANDREL_STANDIN_ABI STREQUAL "x86_64")
  set(CMAKE_FIND_ROOT_PATH /usr/${_standin_target})
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/${_standin_multiarch}/pkgconfig:/usr/share/pkgconfig")

# How the tree's test programs run. The ARM ABIs: under qemu-user, whose
# loader prefix is the cross sysroot; its ld.so must load the libc of the
# same sysroot, so the guest's search path lists the sysroot's lib folder
# before the multiarch one (GoogleTest, libcrypto when installed), never a
# multiarch libc of another release (see aarch64-linux-gnu.cmake). x86: on
# the CPU itself, through the sysroot's own loader, so that the host needs
# no 32-bit libc. x86_64: as any host program.
set(_standin_libs "/usr/${_standin_target}/lib:/usr/lib/${_standin_multiarch}")
if(VANDREL_STANDIN_ABI STREQUAL "arm64-v8a")
  set(VANDREL_QEMU_AARCH64 qemu-aarch64 CACHE STRING "qemu-user binary that runs the arm64 tests")
  set(CMAKE_CROSSCOMPILING_EMULATOR
    "${VANDREL_QEMU_AARCH64};-L;/usr/${_standin_target};-E;LD_LIBRARY_PATH=${_standin_libs}")
elseif(VANDREL_STANDIN_ABI STREQUAL "armeabi-v7a")
  set(VANDREL_QEMU_ARM qemu-arm CACHE STRING "qemu-user binary that runs the armeabi-v7a tests")
  set(CMAKE_CROSSCOMPILING_EMULATOR
    "${VANDREL_QEMU_ARM};-L;/usr/${_standin_target};-E;LD_LIBRARY_PATH=${_standin_libs}")
elseif(VANDREL_STANDIN_ABI STREQUAL "x86")
  # A kernel without 32-bit support: qemu-i386, as for the ARM ABIs.
  execute_process(COMMAND "/usr/${_standin_target}/lib/ld-linux.so.2" --version
    RESULT_VARIABLE _standin_native OUTPUT_QUIET ERROR_QUIET)
  if(_standin_native EQUAL 0)
    set(CMAKE_CROSSCOMPILING_EMULATOR "/usr/${_standin_target}/lib/ld-linux.so.2;--library-path;${_standin_libs}")
  else()
    set(CMAKE_CROSSCOMPILING_EMULATOR
      "qemu-i386;-L;/usr/${_standin_target};-E;LD_LIBRARY_PATH=${_standin_libs}")
  endif()
endif()
