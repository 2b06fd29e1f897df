# `cmake --install` lays out libvandrel.so for other native code:
#   <prefix>/lib/libvandrel.so*                    the library (component runtime)
#   <prefix>/include/vandrel/...                   the exported headers (devel)
#   <prefix>/lib/cmake/vandrel/                    CMake package (devel)
#   <prefix>/lib/pkgconfig/vandrel.pc              pkg-config file (devel)
#   <prefix>/bin/vandrel-payload                   when tools are built (tools)
# Consumers: find_package(vandrel CONFIG REQUIRED) and
# target_link_libraries(app PRIVATE vandrel::vandrel). docs/install.md says
# more, including where jni.h comes from.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# The exported interface. Each header includes the others of this list as
# "crypto/aes.h", so <prefix>/include/vandrel is an include directory of
# consumers, and <prefix>/include too (for <vandrel/crypto/aes.h>).
set(VANDREL_PUBLIC_HEADERS
  base/vandrel_export.h
  base/vandrel_jni_fwd.h
  capi/vandrel.h
  crypto/aes.h
  crypto/aes_utils.h
  codec/hex_utils.h
  codec/url_utils.h
  codec/md5.h
  log/logger.h
  common/request_kit.h
  common/comm_map.h
  host/tool_kit.h
  jsontext/json_too_deep_error.h
  host/params_kit.h)
# The headers of the classes whose interface uses jsoncpp's types, which
# the library exports only when jsoncpp is a shared library of its own
# (src/libvandrel.map): without it they would promise what is not there.
if(NOT VANDREL_JSONCPP_SHARED)
  list(REMOVE_ITEM VANDREL_PUBLIC_HEADERS common/request_kit.h common/comm_map.h host/tool_kit.h
              jsontext/json_too_deep_error.h)
endif()
# The base headers, the C interface (vandrel/vandrel.h) and the generated
# vandrel_version.h sit at the top.
foreach(header IN LISTS VANDREL_PUBLIC_HEADERS)
  get_filename_component(header_dir "${header}" DIRECTORY)
  string(REGEX REPLACE "^(base|capi)$" "" header_dir "${header_dir}")
  install(FILES "${PROJECT_SOURCE_DIR}/src/${header}"
    DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}/vandrel/${header_dir}"
    COMPONENT devel)
endforeach()
install(FILES "${PROJECT_BINARY_DIR}/src/base/include/vandrel_version.h"
  DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}/vandrel" COMPONENT devel)

install(TARGETS vandrel
  LIBRARY DESTINATION "${CMAKE_INSTALL_LIBDIR}" COMPONENT runtime NAMELINK_COMPONENT devel)
# A shared bundled jsoncpp (VANDREL_SHARED_STL) goes beside the library,
# its headers beside ours (<prefix>/include/vandrel/json/).
if(VANDREL_JSONCPP STREQUAL "bundled" AND VANDREL_SHARED_STL)
  install(TARGETS vandrel_jsoncpp_bundled
    LIBRARY DESTINATION "${CMAKE_INSTALL_LIBDIR}" COMPONENT runtime NAMELINK_COMPONENT devel)
  install(DIRECTORY "${jsoncpp_SOURCE_DIR}/include/json"
    DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}/vandrel" COMPONENT devel)
endif()

# --- What the package hands its consumers ---------------------------------

# The file the library is installed as, and the name it is loaded by.
set(_vandrel_link_name "${CMAKE_SHARED_LIBRARY_PREFIX}vandrel${CMAKE_SHARED_LIBRARY_SUFFIX}")
get_target_property(_vandrel_version vandrel VERSION)
get_target_property(_vandrel_soversion vandrel SOVERSION)
if(_vandrel_version)
  set(VANDREL_INSTALL_LIBRARY_FILE "${_vandrel_link_name}.${_vandrel_version}")
  set(VANDREL_INSTALL_SONAME "${_vandrel_link_name}.${_vandrel_soversion}")
else()
  set(VANDREL_INSTALL_LIBRARY_FILE "${_vandrel_link_name}")
  set(VANDREL_INSTALL_SONAME "${_vandrel_link_name}")
endif()

# jsoncpp: the public headers use Json::Value, so consumers need the same
# jsoncpp the library was built with, found the same way.
get_target_property(_vandrel_jsoncpp_links vandrel_jsoncpp INTERFACE_LINK_LIBRARIES)
if(VANDREL_JSONCPP STREQUAL "bundled" AND VANDREL_SHARED_STL)
  set(VANDREL_INSTALL_JSONCPP_MODE bundled)
  set(VANDREL_INSTALL_JSONCPP_TARGET "")
elseif(VANDREL_JSONCPP STREQUAL "bundled")
  # Hidden inside the library: consumers get none.
  set(VANDREL_INSTALL_JSONCPP_MODE none)
  set(VANDREL_INSTALL_JSONCPP_TARGET "")
elseif(VANDREL_JSONCPP_INCLUDE_DIR AND VANDREL_JSONCPP_LIBRARY)
  set(VANDREL_INSTALL_JSONCPP_MODE paths)
  set(VANDREL_INSTALL_JSONCPP_TARGET "")
elseif(_vandrel_jsoncpp_links MATCHES "^(jsoncpp_lib|jsoncpp_static)$")
  set(VANDREL_INSTALL_JSONCPP_MODE package)
  set(VANDREL_INSTALL_JSONCPP_TARGET "${_vandrel_jsoncpp_links}")
else()
  set(VANDREL_INSTALL_JSONCPP_MODE pkgconfig)
  set(VANDREL_INSTALL_JSONCPP_TARGET "")
endif()

# JNI headers: the NDK's sysroot has them on Android; on other systems the
# JDK's include folders found for this build are recorded, and a consumer
# may name others with VANDREL_JNI_INCLUDE_DIRS.
if(ANDROID)
  set(VANDREL_INSTALL_JNI_INCLUDE_DIRS "")
else()
  set(VANDREL_INSTALL_JNI_INCLUDE_DIRS "${VANDREL_JNI_INCLUDE_DIR};${VANDREL_JNI_MD_INCLUDE_DIR}")
endif()

set(_vandrel_cmake_dir "${CMAKE_INSTALL_LIBDIR}/cmake/vandrel")
configure_package_config_file(
  "${CMAKE_CURRENT_LIST_DIR}/vandrelConfig.cmake.in"
  "${PROJECT_BINARY_DIR}/package/vandrelConfig.cmake"
  INSTALL_DESTINATION "${_vandrel_cmake_dir}"
  PATH_VARS CMAKE_INSTALL_INCLUDEDIR CMAKE_INSTALL_LIBDIR)
write_basic_package_version_file(
  "${PROJECT_BINARY_DIR}/package/vandrelConfigVersion.cmake"
  VERSION "${PROJECT_VERSION}"
  COMPATIBILITY SameMajorVersion)
install(FILES
  "${PROJECT_BINARY_DIR}/package/vandrelConfig.cmake"
  "${PROJECT_BINARY_DIR}/package/vandrelConfigVersion.cmake"
  DESTINATION "${_vandrel_cmake_dir}"
  COMPONENT devel)

# pkg-config, for consumers without CMake. Paths are relative to the .pc
# file, so the installed tree can be moved.
set(_vandrel_pc_dir "${CMAKE_INSTALL_LIBDIR}/pkgconfig")
file(RELATIVE_PATH VANDREL_PC_PREFIX "/vandrel-prefix/${_vandrel_pc_dir}" "/vandrel-prefix")
string(REGEX REPLACE "/$" "" VANDREL_PC_PREFIX "${VANDREL_PC_PREFIX}")
foreach(kind LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${kind}}")
    set(VANDREL_PC_${kind} "${CMAKE_INSTALL_${kind}}")
  else()
    set(VANDREL_PC_${kind} "\${prefix}/${CMAKE_INSTALL_${kind}}")
  endif()
endforeach()
set(VANDREL_PC_REQUIRES "")
set(VANDREL_PC_JSONCPP_CFLAGS "")
set(VANDREL_PC_JSONCPP_LIBS "")
if(VANDREL_INSTALL_JSONCPP_MODE STREQUAL "paths")
  set(VANDREL_PC_JSONCPP_CFLAGS " -I${VANDREL_JSONCPP_INCLUDE_DIR}")
  set(VANDREL_PC_JSONCPP_LIBS " ${VANDREL_JSONCPP_LIBRARY}")
elseif(VANDREL_INSTALL_JSONCPP_MODE STREQUAL "bundled")
  set(VANDREL_PC_JSONCPP_LIBS " -ljsoncpp")
elseif(NOT VANDREL_INSTALL_JSONCPP_MODE STREQUAL "none")
  set(VANDREL_PC_REQUIRES "jsoncpp")
endif()
set(VANDREL_PC_JNI_CFLAGS "")
foreach(dir IN LISTS VANDREL_INSTALL_JNI_INCLUDE_DIRS)
  if(dir)
    string(APPEND VANDREL_PC_JNI_CFLAGS " -I${dir}")
  endif()
endforeach()
configure_file("${CMAKE_CURRENT_LIST_DIR}/vandrel.pc.in" "${PROJECT_BINARY_DIR}/package/vandrel.pc" @ONLY)
install(FILES "${PROJECT_BINARY_DIR}/package/vandrel.pc"
  DESTINATION "${_vandrel_pc_dir}"
  COMPONENT devel)
