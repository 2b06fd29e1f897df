# ctest driver (cmake -P): the bundled jsoncpp's roads on the host, each a
# tree of the library alone configured with VANDREL_JSONCPP=bundled:
#
#   pinned URL   the release archive (Debian's orig tarball, the same bytes)
#                handed to FetchContent as a file: URL, checked by the pin
#   override     FETCHCONTENT_SOURCE_DIR_JSONCPP naming an extracted tree
#   bad archive  the archive with one byte more: the pin refuses it
#   bad tree     an override tree of another release: refused
#
# A road that builds must give a libvandrel.so with no NEEDED libjsoncpp
# and no export from std::, __gnu_cxx:: or Json:: (nor the classes that
# use jsoncpp's types), built from the source its road names.
#   -DSOURCE_DIR -DWORK_DIR -DCACHE_DIR -DGENERATOR -DC_COMPILER -DCXX_COMPILER
#   [-DREQUIRE=ON: a source that cannot be had fails instead of skipping]
cmake_minimum_required(VERSION 3.22)

execute_process(COMMAND bash "${SOURCE_DIR}/scripts/jsoncpp-source.sh" "${CACHE_DIR}"
  RESULT_VARIABLE status OUTPUT_VARIABLE archive ERROR_VARIABLE fetch_log OUTPUT_STRIP_TRAILING_WHITESPACE)
if(status EQUAL 0)
  execute_process(COMMAND bash "${SOURCE_DIR}/scripts/jsoncpp-source.sh" --dir "${CACHE_DIR}"
    RESULT_VARIABLE status OUTPUT_VARIABLE tree ERROR_VARIABLE fetch_log OUTPUT_STRIP_TRAILING_WHITESPACE)
endif()
if(NOT status EQUAL 0)
  if(REQUIRE)
    message(FATAL_ERROR "jsoncpp's source could not be had:\n${fetch_log}")
  endif()
  message("jsoncpp source unavailable, test skipped:\n${fetch_log}")
  return()
endif()

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")

# The archive with one byte appended, and a tree that says it is 1.9.4.
set(bad_archive "${WORK_DIR}/libjsoncpp_1.9.5.orig.tar.gz")
file(READ "${archive}" bytes HEX)
file(WRITE "${bad_archive}.hex" "${bytes}00")
execute_process(COMMAND xxd -r -p "${bad_archive}.hex" "${bad_archive}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "could not write ${bad_archive}")
endif()
set(bad_tree "${WORK_DIR}/jsoncpp-1.9.4")
file(COPY "${tree}/" DESTINATION "${bad_tree}")
file(READ "${bad_tree}/include/json/version.h" version_h)
string(REPLACE "\"1.9.5\"" "\"1.9.4\"" version_h "${version_h}")
file(WRITE "${bad_tree}/include/json/version.h" "${version_h}")

find_program(READELF NAMES readelf REQUIRED)
find_program(NM NAMES nm REQUIRED)
find_program(CXXFILT NAMES c++filt REQUIRED)

# road NAME OUTCOME(builds|refused) EXPECTED-SOURCE-OR-MESSAGE CMAKE-ARGS...
function(road name outcome expected)
  set(build "${WORK_DIR}/${name}")
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${build}" -G "${GENERATOR}"
            "-DCMAKE_C_COMPILER=${C_COMPILER}" "-DCMAKE_CXX_COMPILER=${CXX_COMPILER}"
            -DCMAKE_BUILD_TYPE=Release -DVANDREL_WERROR=ON
            -DVANDREL_BUILD_TESTS=OFF -DVANDREL_BUILD_TOOLS=OFF -DVANDREL_JVM_TESTS=OFF
            -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DVANDREL_JSONCPP=bundled ${ARGN}
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(REGEX REPLACE "[ \t\r\n]+" " " folded "${out}${err}")
  if(outcome STREQUAL "refused")
    string(FIND "${folded}" "${expected}" at)
    if(status EQUAL 0 OR at EQUAL -1)
      message(FATAL_ERROR "${name}: the configure step was not refused with \"${expected}\" (${status}):\n${out}\n${err}")
    endif()
    message(STATUS "${name}: refused, as it should be")
    return()
  endif()
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${name}: configuring failed (${status}):\n${out}\n${err}")
  endif()
  # Which json_reader.cpp the build compiles.
  file(STRINGS "${build}/compile_commands.json" source_line REGEX "\"file\": \"[^\"]*/json_reader\\.cpp\"")
  if(expected STREQUAL "fetched")
    set(expected "${build}/_deps/jsoncpp-src")
  endif()
  if(NOT source_line MATCHES "\"${expected}/src/lib_json/json_reader\\.cpp\"")
    message(FATAL_ERROR "${name}: jsoncpp is compiled from '${source_line}', not from '${expected}'")
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" --build "${build}" --target vandrel -j 4
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${name}: building failed (${status}):\n${out}\n${err}")
  endif()
  file(GLOB library "${build}/libvandrel.so")
  execute_process(COMMAND "${READELF}" -dW "${library}" OUTPUT_VARIABLE dynamic)
  if(dynamic MATCHES "NEEDED[^\n]*libjsoncpp")
    message(FATAL_ERROR "${name}: libvandrel.so still needs a shared jsoncpp:\n${dynamic}")
  endif()
  # Every export is a C function, a JNI hook, md5() and its operator<<, or a
  # member of a class without jsoncpp types: nothing of std::, __gnu_cxx::,
  # Json::, nor CommMap, RequestKit, ToolKit and JsonTooDeepError.
  execute_process(COMMAND "${NM}" -D --defined-only --format=posix "${library}" COMMAND "${CXXFILT}"
    OUTPUT_VARIABLE exports)
  string(REPLACE ";" "\\;" exports "${exports}")
  string(REPLACE "\n" ";" exports "${exports}")
  set(allowed "^(JNI_OnLoad|JNI_OnUnload|AES_[A-Za-z_]+|vandrel_[a-z0-9_]+|md5\\(.*|operator<<\\(.*MD5\\)|(AesUtils|HexUtils|Logger|MD5|ParamsKit|UrlUtils)::.*) [A-Za-z] ")
  set(seen "")
  foreach(line IN LISTS exports)
    if(line STREQUAL "")
      continue()
    endif()
    if(NOT line MATCHES "${allowed}")
      message(FATAL_ERROR "${name}: exported, but not in the list of what may be: ${line}")
    endif()
    string(REGEX REPLACE " [A-Za-z] .*" "" symbol "${line}")
    list(APPEND seen "${symbol}")
  endforeach()
  foreach(wanted "AES_CBC_encrypt_buffer" "JNI_OnLoad" "vandrel_version" "MD5::finalize()")
    if(NOT wanted IN_LIST seen)
      message(FATAL_ERROR "${name}: ${wanted} is not exported: ${seen}")
    endif()
  endforeach()
  message(STATUS "${name}: libvandrel.so built from ${expected}, jsoncpp inside and hidden")
endfunction()

road(pinned-url builds fetched "-DVANDREL_JSONCPP_URL=file://${archive}")
road(override builds "${tree}" "-DFETCHCONTENT_SOURCE_DIR_JSONCPP=${tree}")
road(bad-archive refused "f409856e5920c18d0c2fb85276e24ee607d2a09b5e7d5f0a371368903c275da2" "-DVANDREL_JSONCPP_URL=file://${bad_archive}")
road(bad-tree refused "The bundled jsoncpp is 1.9.5" "-DFETCHCONTENT_SOURCE_DIR_JSONCPP=${bad_tree}")
file(REMOVE_RECURSE "${WORK_DIR}")
