# ctest driver (cmake -P): installs the build tree into a staging prefix,
# checks what was laid out, moves the tree elsewhere (the package must not
# depend on where it was installed), then builds and runs the consumers
# against it: the CMake package from C and C++, and pkg-config from C.
#   -DBUILD_DIR -DWORK_DIR -DCONSUMER_SOURCE -DGENERATOR -DC_COMPILER
#   -DCXX_COMPILER [-DSANITIZE_FLAGS="-fsanitize=... ..."]
cmake_minimum_required(VERSION 3.22)

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${what} failed (${status}):\n${out}\n${err}")
  endif()
  set(run_output "${out}" PARENT_SCOPE)
endfunction()

# expect_output(WHAT PATTERN COMMAND...)
function(expect_output what pattern)
  run("${what}" ${ARGN})
  if(NOT run_output MATCHES "${pattern}")
    message(FATAL_ERROR "${what}: output does not match ${pattern}:\n${run_output}")
  endif()
  message(STATUS "${what}: ${run_output}")
endfunction()

file(REMOVE_RECURSE "${WORK_DIR}")
set(staging "${WORK_DIR}/staging")
set(prefix "${WORK_DIR}/moved/prefix")

run("cmake --install" "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${staging}")

# --- The installed tree ---
file(GLOB_RECURSE installed_headers RELATIVE "${staging}/include" "${staging}/include/*")
list(SORT installed_headers)
set(wanted_headers
  vandrel/codec/hex_utils.h vandrel/codec/md5.h vandrel/codec/url_utils.h
  vandrel/common/comm_map.h vandrel/common/request_kit.h
  vandrel/crypto/aes.h vandrel/crypto/aes_utils.h
  vandrel/host/params_kit.h vandrel/host/tool_kit.h
  vandrel/jsontext/json_too_deep_error.h
  vandrel/log/logger.h
  vandrel/vandrel.h vandrel/vandrel_export.h vandrel/vandrel_jni_fwd.h vandrel/vandrel_version.h)
if(NOT installed_headers STREQUAL wanted_headers)
  message(FATAL_ERROR "installed headers:\n  ${installed_headers}\nwanted exactly:\n  ${wanted_headers}")
endif()
file(GLOB_RECURSE configs "${staging}/*/vandrelConfig.cmake")
list(LENGTH configs config_count)
if(NOT config_count EQUAL 1)
  message(FATAL_ERROR "wanted one vandrelConfig.cmake under ${staging}, found: ${configs}")
endif()
# <libdir>/cmake/vandrel/vandrelConfig.cmake
get_filename_component(libdir "${configs}" DIRECTORY)
get_filename_component(libdir "${libdir}/../.." ABSOLUTE)
file(RELATIVE_PATH libdir "${staging}" "${libdir}")
foreach(file "${libdir}/libvandrel.so" "${libdir}/pkgconfig/vandrel.pc"
             "${libdir}/cmake/vandrel/vandrelConfigVersion.cmake")
  if(NOT EXISTS "${staging}/${file}")
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()

file(MAKE_DIRECTORY "${WORK_DIR}/moved")
file(RENAME "${staging}" "${prefix}")

# A sanitized library needs its consumers built with the same sanitizers.
set(flags "${SANITIZE_FLAGS}")

# --- The CMake package ---
set(consumer_build "${WORK_DIR}/consumer-build")
run("configuring the consumer"
  "${CMAKE_COMMAND}" -S "${CONSUMER_SOURCE}" -B "${consumer_build}" -G "${GENERATOR}"
  "-DCMAKE_C_COMPILER=${C_COMPILER}" "-DCMAKE_CXX_COMPILER=${CXX_COMPILER}"
  "-DCMAKE_C_FLAGS=${flags}" "-DCMAKE_CXX_FLAGS=${flags}"
  "-DCMAKE_EXE_LINKER_FLAGS=${flags}"
  "-DCMAKE_PREFIX_PATH=${prefix}"
  -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF)
if(NOT run_output MATCHES "vandrel headers compiled alone: 15")
  message(FATAL_ERROR "the consumer did not see the 15 headers:\n${run_output}")
endif()
run("building the consumer" "${CMAKE_COMMAND}" --build "${consumer_build}")
expect_output("C consumer (CMake package)" "c consumer: ok" "${consumer_build}/c_consumer")
expect_output("C++ consumer (CMake package)" "c\\+\\+ consumer: ok" "${consumer_build}/cxx_consumer")

# --- The installed tool finds the installed library (when tools are built) ---
if(EXISTS "${prefix}/bin/vandrel-payload")
  expect_output("installed vandrel-payload" "^vandrel-payload [0-9.]+" "${prefix}/bin/vandrel-payload" --version)
endif()

# --- pkg-config ---
find_program(PKG_CONFIG pkg-config)
if(NOT PKG_CONFIG)
  message(STATUS "pkg-config not found: skipping the pkg-config consumer")
  return()
endif()
set(ENV{PKG_CONFIG_PATH} "${prefix}/${libdir}/pkgconfig")
run("pkg-config" "${PKG_CONFIG}" --cflags --libs vandrel)
string(STRIP "${run_output}" pc_flags)
separate_arguments(pc_flags UNIX_COMMAND "${pc_flags}")
run("pkg-config libcrypto" "${PKG_CONFIG}" --cflags --libs libcrypto)
string(STRIP "${run_output}" crypto_flags)
separate_arguments(crypto_flags UNIX_COMMAND "${crypto_flags}")
separate_arguments(extra UNIX_COMMAND "${flags}")
run("pkg-config --modversion" "${PKG_CONFIG}" --modversion vandrel)
string(STRIP "${run_output}" pc_version)
run("building the C consumer with pkg-config"
  "${C_COMPILER}" -std=c99 -Wall -Wextra -Werror ${extra} "-DPACKAGE_VERSION=\"${pc_version}\""
  "${CONSUMER_SOURCE}/c_consumer.c" ${pc_flags} ${crypto_flags} "-Wl,-rpath,${prefix}/${libdir}"
  -o "${WORK_DIR}/c_consumer_pc")
expect_output("C consumer (pkg-config)" "c consumer: ok" "${WORK_DIR}/c_consumer_pc")
