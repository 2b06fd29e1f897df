# What the cross toolchain files share (included by them, not used on its
# own): Debian's cross compiler of the triplet VANDREL_CROSS_TRIPLET and its
# multiarch layout, where the target's libraries, when installed, live in
# /usr/lib/<triplet> beside the host's and their CMake packages in
# /usr/lib/<triplet>/cmake.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${VANDREL_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${VANDREL_CROSS_TRIPLET}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${VANDREL_CROSS_TRIPLET})

# The cross toolchain's own sysroot first, then the multiarch tree. Headers
# and packages of other architectures are never picked: find_library and
# find_package only look in the <triplet> folders of /usr/lib.
set(CMAKE_FIND_ROOT_PATH /usr/${VANDREL_CROSS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
# pkg-config (jsoncpp's fallback) must read the target's .pc files.
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/${VANDREL_CROSS_TRIPLET}/pkgconfig:/usr/share/pkgconfig")
