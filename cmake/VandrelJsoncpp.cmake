# The bundled jsoncpp (VANDREL_JSONCPP=bundled): jsoncpp 1.9.5's release
# archive, pinned by its SHA-256, fetched by FetchContent under the name
# jsoncpp, so that
#   -DFETCHCONTENT_SOURCE_DIR_JSONCPP=<an extracted 1.9.5 tree>   builds offline, and
#   -DVANDREL_JSONCPP_URL=file:///.../libjsoncpp_1.9.5.orig.tar.gz  takes the same archive
# from elsewhere (Debian's source package has it byte for byte:
# scripts/jsoncpp-source.sh).
#
# Its three sources are built here as a target of ours rather than through
# jsoncpp's own CMakeLists, which sets the output folders of the whole build,
# adds its tests and install rules. Static, position-independent and hidden
# (its symbols never leave libvandrel.so); with VANDREL_SHARED_STL a shared
# libjsoncpp.so of its own (SONAME libjsoncpp.so), exporting all of
# jsoncpp, for the c++_shared configuration.
#
# Defines the target vandrel_jsoncpp_bundled.
include(FetchContent)

set(VANDREL_JSONCPP_URL "https://github.com/open-source-parsers/jsoncpp/archive/refs/tags/1.9.5.tar.gz"
  CACHE STRING "jsoncpp 1.9.5's release archive for the bundled jsoncpp (a file:// URL works offline)")
set(_vandrel_jsoncpp_sha256 f409856e5920c18d0c2fb85276e24ee607d2a09b5e7d5f0a371368903c275da2)

set(_vandrel_jsoncpp_extra "")
if(CMAKE_VERSION VERSION_GREATER_EQUAL 3.24)
  list(APPEND _vandrel_jsoncpp_extra DOWNLOAD_EXTRACT_TIMESTAMP TRUE)
endif()
# A SOURCE_SUBDIR without a CMakeLists.txt: FetchContent_MakeAvailable only
# fetches, and never adds jsoncpp's own project.
FetchContent_Declare(jsoncpp
  URL "${VANDREL_JSONCPP_URL}"
  URL_HASH "SHA256=${_vandrel_jsoncpp_sha256}"
  SOURCE_SUBDIR "src/lib_json/sources-only"
  ${_vandrel_jsoncpp_extra})
if(NOT FETCHCONTENT_SOURCE_DIR_JSONCPP)
  message(STATUS "vandrel: bundled jsoncpp from ${VANDREL_JSONCPP_URL} (offline: "
                 "-DVANDREL_JSONCPP_URL=file://<the archive> or -DFETCHCONTENT_SOURCE_DIR_JSONCPP=<a 1.9.5 tree>)")
endif()
FetchContent_MakeAvailable(jsoncpp)

# An override tree is not checked by the hash: it has to be the release the
# pin names.
set(_vandrel_jsoncpp_version_h "${jsoncpp_SOURCE_DIR}/include/json/version.h")
if(EXISTS "${_vandrel_jsoncpp_version_h}")
  file(STRINGS "${_vandrel_jsoncpp_version_h}" _vandrel_jsoncpp_version
       REGEX "^#define JSONCPP_VERSION_STRING \"[^\"]*\"")
endif()
if(NOT _vandrel_jsoncpp_version MATCHES "\"1\\.9\\.5\"")
  message(FATAL_ERROR "The bundled jsoncpp is 1.9.5, but ${jsoncpp_SOURCE_DIR} holds "
                      "'${_vandrel_jsoncpp_version}' (FETCHCONTENT_SOURCE_DIR_JSONCPP names another tree?)")
endif()

if(VANDREL_SHARED_STL)
  set(_vandrel_jsoncpp_kind SHARED)
else()
  set(_vandrel_jsoncpp_kind STATIC)
endif()
add_library(vandrel_jsoncpp_bundled ${_vandrel_jsoncpp_kind}
  "${jsoncpp_SOURCE_DIR}/src/lib_json/json_reader.cpp"
  "${jsoncpp_SOURCE_DIR}/src/lib_json/json_value.cpp"
  "${jsoncpp_SOURCE_DIR}/src/lib_json/json_writer.cpp")
target_include_directories(vandrel_jsoncpp_bundled SYSTEM PUBLIC
  "$<BUILD_INTERFACE:${jsoncpp_SOURCE_DIR}/include>")
# No VERSION: the SONAME is the plain libjsoncpp.so an APK can carry.
set_target_properties(vandrel_jsoncpp_bundled PROPERTIES
  OUTPUT_NAME jsoncpp
  POSITION_INDEPENDENT_CODE ON
  CXX_VISIBILITY_PRESET hidden
  VISIBILITY_INLINES_HIDDEN ON
  LIBRARY_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}"
  ARCHIVE_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/jsoncpp")
if(VANDREL_SHARED_STL)
  # As jsoncpp's own shared build: every name exported (its headers call
  # functions that are not marked JSON_API, such as throwRuntimeError).
  set_target_properties(vandrel_jsoncpp_bundled PROPERTIES
    CXX_VISIBILITY_PRESET default
    VISIBILITY_INLINES_HIDDEN OFF)
  target_compile_definitions(vandrel_jsoncpp_bundled PRIVATE JSON_DLL_BUILD)
  if(NOT VANDREL_SANITIZE)
    target_link_options(vandrel_jsoncpp_bundled PRIVATE "-Wl,--no-undefined")
  endif()
  vandrel_android_link_rules(vandrel_jsoncpp_bundled)
endif()
