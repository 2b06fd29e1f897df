# What Android's loader and Google Play require of a shipped .so, set by us
# whatever the NDK version or toolchain (docs/android.md):
#
#   -Wl,-z,max-page-size=16384   every PT_LOAD aligned for 16 KB pages (all
#                                ABIs; NDK r23-r27 would link 4 KB pages)
#   -Wl,-z,now -Wl,-z,relro      BIND_NOW and a read-only GOT after start
#   -Wl,-z,noexecstack           a stack that is never executable
#   -Wl,--gc-sections            with -ffunction-sections -fdata-sections:
#                                unreferenced code and data are dropped
#   -Wl,--icf=all                identical functions folded, where the
#                                linker has it (lld, gold)
#   -static-libstdc++            the C++ library linked in and hidden, on a
#   -static-libgcc               toolchain other than the NDK's (the NDK does
#                                it through ANDROID_STL=c++_static)
#
# vandrel_android_link_rules(TARGET) gives a shared library these rules; it
# does nothing on other systems. The version script and the SONAME are set
# in src/CMakeLists.txt.
function(vandrel_android_link_rules target)
  if(NOT ANDROID)
    return()
  endif()
  target_link_options(${target} PRIVATE
    "-Wl,-z,max-page-size=16384" "-Wl,-z,now" "-Wl,-z,relro" "-Wl,-z,noexecstack"
    "-Wl,--gc-sections")
  if(VANDREL_LINKER_ICF)
    target_link_options(${target} PRIVATE "-Wl,--icf=all")
  endif()
  if(NOT VANDREL_ANDROID_NDK AND NOT VANDREL_SHARED_STL)
    target_link_options(${target} PRIVATE "-static-libstdc++" "-static-libgcc")
  endif()
endfunction()

if(NOT ANDROID)
  return()
endif()

# The NDK's toolchain file runs CMake's Android platform; the stand-in
# toolchains (cmake/toolchains/android-standin*) describe a Linux sysroot
# and set ANDROID themselves.
if(CMAKE_SYSTEM_NAME STREQUAL "Android")
  set(VANDREL_ANDROID_NDK ON)
else()
  set(VANDREL_ANDROID_NDK OFF)
endif()

# On the NDK the C++ library is chosen before this file runs, by
# ANDROID_STL: it has to agree with VANDREL_SHARED_STL.
if(VANDREL_ANDROID_NDK)
  if(VANDREL_SHARED_STL)
    set(_vandrel_wanted_stl c++_shared)
  else()
    set(_vandrel_wanted_stl c++_static)
  endif()
  # ANDROID_STL as given, or as the toolchain passed it on to CMake;
  # c++_static when neither names it (the NDK's default).
  if(ANDROID_STL)
    set(_vandrel_stl "${ANDROID_STL}")
  elseif(CMAKE_ANDROID_STL_TYPE)
    set(_vandrel_stl "${CMAKE_ANDROID_STL_TYPE}")
  else()
    set(_vandrel_stl c++_static)
  endif()
  if(NOT _vandrel_stl STREQUAL _vandrel_wanted_stl)
    message(FATAL_ERROR "VANDREL_SHARED_STL=${VANDREL_SHARED_STL} needs -DANDROID_STL=${_vandrel_wanted_stl} "
                        "(the build has '${_vandrel_stl}')")
  endif()
endif()

add_compile_options(-ffunction-sections -fdata-sections)

include(CheckLinkerFlag)
check_linker_flag(CXX "-Wl,--icf=all" VANDREL_LINKER_ICF)

# CMake's Clang rules link LTO with gold on any ANDROID build whose NDK is
# older than r22, which is how they see a toolchain that names no NDK: the
# stand-in links with its own linker (lld) like a current NDK.
if(NOT VANDREL_ANDROID_NDK)
  foreach(lang C CXX)
    if(CMAKE_${lang}_LINK_OPTIONS_IPO STREQUAL "-fuse-ld=gold")
      set(CMAKE_${lang}_LINK_OPTIONS_IPO "")
    endif()
  endforeach()
endif()
