# jsoncpp, by VANDREL_JSONCPP:
#   bundled  (the default on Android) built here from its pinned release
#            (cmake/VandrelJsoncpp.cmake): static and hidden inside
#            libvandrel.so, or with VANDREL_SHARED_STL a libjsoncpp.so of its own
#   system   (the default elsewhere) an installed jsoncpp: Debian's
#            libjsoncpp-dev, or one named through -Djsoncpp_DIR=<prefix>/lib/cmake/jsoncpp
#            (its CMake package), or VANDREL_JSONCPP_INCLUDE_DIR and VANDREL_JSONCPP_LIBRARY
# VANDREL_JSONCPP_SHARED tells whether the jsoncpp linked is a shared library
# (src/CMakeLists.txt exports the classes whose interface uses jsoncpp's
# types only then).
if(ANDROID)
  set(_vandrel_jsoncpp_default bundled)
else()
  set(_vandrel_jsoncpp_default system)
endif()
set(VANDREL_JSONCPP "${_vandrel_jsoncpp_default}" CACHE STRING "Where jsoncpp comes from: bundled or system")
set_property(CACHE VANDREL_JSONCPP PROPERTY STRINGS bundled system)
set(VANDREL_JSONCPP_INCLUDE_DIR "" CACHE PATH "jsoncpp headers (the folder holding json/json.h)")
set(VANDREL_JSONCPP_LIBRARY "" CACHE FILEPATH "jsoncpp library to link")

if(VANDREL_JSONCPP STREQUAL "bundled")
  include(VandrelJsoncpp)
  add_library(vandrel_jsoncpp INTERFACE)
  target_link_libraries(vandrel_jsoncpp INTERFACE vandrel_jsoncpp_bundled)
  set(VANDREL_JSONCPP_SHARED ${VANDREL_SHARED_STL})
elseif(NOT VANDREL_JSONCPP STREQUAL "system")
  message(FATAL_ERROR "VANDREL_JSONCPP is bundled or system, not '${VANDREL_JSONCPP}'")
elseif(VANDREL_JSONCPP_INCLUDE_DIR AND VANDREL_JSONCPP_LIBRARY)
  add_library(vandrel_jsoncpp INTERFACE)
  target_include_directories(vandrel_jsoncpp SYSTEM INTERFACE "${VANDREL_JSONCPP_INCLUDE_DIR}")
  target_link_libraries(vandrel_jsoncpp INTERFACE "${VANDREL_JSONCPP_LIBRARY}")
  if(VANDREL_JSONCPP_LIBRARY MATCHES "\\.a$")
    set(VANDREL_JSONCPP_SHARED OFF)
  else()
    set(VANDREL_JSONCPP_SHARED ON)
  endif()
else()
  find_package(jsoncpp CONFIG QUIET)
  add_library(vandrel_jsoncpp INTERFACE)
  if(TARGET jsoncpp_static AND ANDROID AND NOT VANDREL_SHARED_STL)
    target_link_libraries(vandrel_jsoncpp INTERFACE jsoncpp_static)
    set(VANDREL_JSONCPP_SHARED OFF)
  elseif(TARGET jsoncpp_lib)
    target_link_libraries(vandrel_jsoncpp INTERFACE jsoncpp_lib)
    set(VANDREL_JSONCPP_SHARED ON)
  elseif(TARGET jsoncpp_static)
    target_link_libraries(vandrel_jsoncpp INTERFACE jsoncpp_static)
    set(VANDREL_JSONCPP_SHARED OFF)
  else()
    find_package(PkgConfig QUIET)
    if(PkgConfig_FOUND)
      pkg_check_modules(JSONCPP QUIET IMPORTED_TARGET jsoncpp)
    endif()
    if(NOT JSONCPP_FOUND)
      message(FATAL_ERROR "No jsoncpp: install libjsoncpp-dev (and pkg-config), or name a build with "
                          "-Djsoncpp_DIR=... or VANDREL_JSONCPP_INCLUDE_DIR and VANDREL_JSONCPP_LIBRARY")
    endif()
    target_link_libraries(vandrel_jsoncpp INTERFACE PkgConfig::JSONCPP)
    if(JSONCPP_LINK_LIBRARIES MATCHES "\\.a(;|$)")
      set(VANDREL_JSONCPP_SHARED OFF)
    else()
      set(VANDREL_JSONCPP_SHARED ON)
    endif()
  endif()
endif()

# JNI headers: the NDK's sysroot has them on Android; elsewhere (and on the
# Android stand-in, whose glibc sysroot has none) the JDK's, found from
# JAVA_HOME or from the javac on the PATH. Only headers: the library never
# links the JVM.
add_library(vandrel_jni_headers INTERFACE)
if(NOT ANDROID OR VANDREL_ANDROID_STANDIN)
  find_program(VANDREL_JAVAC javac HINTS "$ENV{JAVA_HOME}/bin")
  set(_vandrel_jdk_hints "$ENV{JAVA_HOME}/include")
  if(VANDREL_JAVAC)
    get_filename_component(_vandrel_javac "${VANDREL_JAVAC}" REALPATH)
    get_filename_component(_vandrel_jdk "${_vandrel_javac}" DIRECTORY)
    list(APPEND _vandrel_jdk_hints "${_vandrel_jdk}/../include")
  endif()
  find_path(VANDREL_JNI_INCLUDE_DIR jni.h HINTS ${_vandrel_jdk_hints} NO_DEFAULT_PATH)
  find_path(VANDREL_JNI_INCLUDE_DIR jni.h)
  find_path(VANDREL_JNI_MD_INCLUDE_DIR jni_md.h HINTS "${VANDREL_JNI_INCLUDE_DIR}/linux")
  if(NOT VANDREL_JNI_INCLUDE_DIR OR NOT VANDREL_JNI_MD_INCLUDE_DIR)
    message(FATAL_ERROR "No JNI headers: install a JDK (openjdk-17-jdk-headless) or set JAVA_HOME")
  endif()
  target_include_directories(vandrel_jni_headers SYSTEM INTERFACE
    "${VANDREL_JNI_INCLUDE_DIR}" "${VANDREL_JNI_MD_INCLUDE_DIR}")
endif()
