# cmake -DSOURCE_DIR=... -DWORK_DIR=... -DGENERATOR=... -P configure_without.cmake
set(hide
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON
  -DCMAKE_DISABLE_FIND_PACKAGE_OpenSSL=ON
  -DCMAKE_IGNORE_PATH=/usr/share/java)

function(configure tree)
  file(REMOVE_RECURSE "${WORK_DIR}/${tree}")
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${WORK_DIR}/${tree}" -G "${GENERATOR}"
            -DVANDREL_BUILD_TOOLS=OFF ${hide} ${ARGN}
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(status "${status}" PARENT_SCOPE)
  set(output "${out}${err}" PARENT_SCOPE)
endfunction()

# CMake folds the lines of an error message, so blanks are compared folded.
function(expect text)
  string(REGEX REPLACE "[ \t\r\n]+" " " folded "${output}")
  string(FIND "${folded}" "${text}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the configure step did not say \"${text}\":\n${output}")
  endif()
endfunction()

# By hand: each missing part named with its package, and the rest configured.
configure(by-hand)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "configuring without the test-only packages failed:\n${output}")
endif()
expect("vandrel: C++ suites (GoogleTest): OFF, not found: install googletest libgtest-dev")
expect("vandrel: OpenSSL oracles (MD5, AES, payload cipher and stress suites): OFF, not found: install libssl-dev")
expect("vandrel: JVM suites (JUnit 5): OFF, not found: install junit5")
# Left out means left out: no test of those parts is registered, so none
# fails for a binary that was never built.
execute_process(COMMAND "${CMAKE_CTEST_COMMAND}" -N -L "unit|jvm|stress"
  WORKING_DIRECTORY "${WORK_DIR}/by-hand" OUTPUT_VARIABLE listed)
if(NOT listed MATCHES "Total Tests: 0")
  message(FATAL_ERROR "tests of parts left out are still registered:\n${listed}")
endif()

# As CI configures: a part left out is an error.
configure(required -DVANDREL_REQUIRE_TEST_PARTS=ON)
if(status EQUAL 0)
  message(FATAL_ERROR "with VANDREL_REQUIRE_TEST_PARTS a missing part did not fail the configure step")
endif()
expect("vandrel: C++ suites (GoogleTest): not found: install googletest libgtest-dev")
file(REMOVE_RECURSE "${WORK_DIR}")
