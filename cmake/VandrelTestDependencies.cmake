# What the test suites need beyond the library, looked for once. A missing
# one turns off just the part that needs it, and the configure step says
# which Debian package gives it, instead of failing:
#
#   googletest / libgtest-dev   the C++ suites (GoogleTest)
#   libssl-dev                  OpenSSL's libcrypto, the oracle of the MD5,
#                               AES and payload-cipher suites and the stress suite
#   openjdk-17-jdk-headless     the JVM suites' java and javac
#   junit5                      the JVM suites' JUnit 5 console launcher
#   mono-mcs mono-runtime       the C# client of the C interface (with a JDK,
#                               whose javax.crypto seals its response)
#
# scripts/install-deps.sh test installs them all. Each sets VANDREL_HAVE_<X>.
# CI (the preset "ci") sets VANDREL_REQUIRE_TEST_PARTS, so that a part left
# out there is an error rather than a smaller run.
option(VANDREL_REQUIRE_TEST_PARTS "Fail the configure step when a test part cannot be built" OFF)

# vandrel_test_part(VARIABLE FOUND "part" "package") records one part.
function(vandrel_test_part variable found part package)
  if(found)
    set(${variable} ON PARENT_SCOPE)
    message(STATUS "vandrel: ${part}: on")
  elseif(VANDREL_REQUIRE_TEST_PARTS)
    message(FATAL_ERROR "vandrel: ${part}: not found: install ${package}")
  else()
    set(${variable} OFF PARENT_SCOPE)
    message(STATUS "vandrel: ${part}: OFF, not found: install ${package}")
  endif()
endfunction()

find_package(GTest QUIET)
# A cross build (the Android stand-in, whose ABIs have no GoogleTest
# package here) builds GoogleTest from the source that Debian's googletest
# package installs, with the tree's own compiler and flags.
set(VANDREL_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH
  "GoogleTest's source, built when a cross build finds no GoogleTest package (Debian's googletest)")
if(NOT GTest_FOUND AND CMAKE_CROSSCOMPILING AND EXISTS "${VANDREL_GTEST_SOURCE_DIR}/CMakeLists.txt")
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory("${VANDREL_GTEST_SOURCE_DIR}" "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL)
  # Its headers are a dependency's: no warnings of ours inside them.
  foreach(_vandrel_gtest gtest gtest_main)
    get_target_property(_vandrel_gtest_includes ${_vandrel_gtest} INTERFACE_INCLUDE_DIRECTORIES)
    set_property(TARGET ${_vandrel_gtest} APPEND PROPERTY
      INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${_vandrel_gtest_includes}")
  endforeach()
  # GoogleTest 1.11 and later name their targets GTest:: themselves.
  foreach(_vandrel_gtest gtest gtest_main)
    if(NOT TARGET GTest::${_vandrel_gtest})
      add_library(GTest::${_vandrel_gtest} ALIAS ${_vandrel_gtest})
    endif()
  endforeach()
  set(GTest_FOUND ON)
endif()
vandrel_test_part(VANDREL_HAVE_GTEST "${GTest_FOUND}" "C++ suites (GoogleTest)"
  "googletest libgtest-dev")

find_package(OpenSSL QUIET COMPONENTS Crypto)
vandrel_test_part(VANDREL_HAVE_OPENSSL "${OpenSSL_FOUND}"
  "OpenSSL oracles (MD5, AES, payload cipher and stress suites)" "libssl-dev")

set(_vandrel_jvm_found OFF)
if(VANDREL_JVM_TESTS)
  find_package(Java 17 QUIET COMPONENTS Runtime Development)
  find_file(VANDREL_JUNIT_JAR junit-platform-console-standalone.jar PATHS /usr/share/java
    DOC "JUnit 5 console launcher (Debian package junit5)")
  if(NOT Java_FOUND)
    vandrel_test_part(VANDREL_HAVE_JVM OFF "JVM suites (a JDK 17)" "openjdk-17-jdk-headless")
  else()
    vandrel_test_part(VANDREL_HAVE_JVM "${VANDREL_JUNIT_JAR}" "JVM suites (JUnit 5)" "junit5")
  endif()
else()
  set(VANDREL_HAVE_JVM OFF)
  message(STATUS "vandrel: JVM suites: off (VANDREL_JVM_TESTS=OFF)")
endif()

find_program(VANDREL_MCS mcs DOC "Mono's C# compiler (Debian package mono-mcs)")
find_program(VANDREL_MONO mono DOC "Mono's runtime (Debian package mono-runtime)")
if(VANDREL_MCS AND VANDREL_MONO)
  set(_vandrel_mono_found ON)
else()
  set(_vandrel_mono_found OFF)
endif()
vandrel_test_part(VANDREL_HAVE_MONO "${_vandrel_mono_found}" "C# client (Mono)" "mono-mcs mono-runtime")
