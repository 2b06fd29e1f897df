# How reals are written and read as text. jsoncpp writes a double with
# snprintf("%.17g") and reads one with istringstream; std::to_chars with a
# precision of 17 gives the same digits and std::from_chars the same value,
# faster and without iostreams. A C++ library may lack either for doubles
# (older libc++ has floating-point to_chars but not from_chars), so each is
# checked on its own, and each missing one keeps the stdio road.
#   auto    both where the C++ library has them
#   small   from_chars only: to_chars for double brings its tables (over
#           100 KiB) into a library that links the C++ library statically,
#           which Android's size budgets cannot carry; the default on
#           Android unless the C++ library is shared
#   stdio   both stdio roads, so CI builds the fallback too
if(ANDROID AND NOT VANDREL_SHARED_STL)
  set(_vandrel_real_text_default small)
else()
  set(_vandrel_real_text_default auto)
endif()
set(VANDREL_REAL_TEXT "${_vandrel_real_text_default}" CACHE STRING
    "Reals as text: auto (std::to_chars / std::from_chars where the C++ library has them for double), small (from_chars only) or stdio (snprintf / istringstream)")
set_property(CACHE VANDREL_REAL_TEXT PROPERTY STRINGS auto small stdio)
if(NOT VANDREL_REAL_TEXT MATCHES "^(auto|small|stdio)$")
  message(FATAL_ERROR "VANDREL_REAL_TEXT is auto, small or stdio, not '${VANDREL_REAL_TEXT}'")
endif()

set(VANDREL_HAVE_DOUBLE_TO_CHARS OFF)
set(VANDREL_HAVE_DOUBLE_FROM_CHARS OFF)
if(NOT VANDREL_REAL_TEXT STREQUAL "stdio")
  include(CheckCXXSourceCompiles)
  set(CMAKE_REQUIRED_QUIET ON)
  # Linked, not only compiled: libstdc++ declares these before it ships them.
  check_cxx_source_compiles([[
    #include <charconv>
    int main(int argc, char**) {
      char text[32];
      return static_cast<int>(
          std::to_chars(text, text + sizeof text, argc * 0.5, std::chars_format::general, 17).ptr - text);
    }]] VANDREL_CXX_DOUBLE_TO_CHARS)
  check_cxx_source_compiles([[
    #include <charconv>
    int main(int argc, char** argv) {
      double value = 0;
      const std::from_chars_result read = std::from_chars(argv[0], argv[0] + argc, value);
      return static_cast<int>(read.ptr - argv[0]) + static_cast<int>(value);
    }]] VANDREL_CXX_DOUBLE_FROM_CHARS)
  unset(CMAKE_REQUIRED_QUIET)
  if(VANDREL_REAL_TEXT STREQUAL "auto")
    set(VANDREL_HAVE_DOUBLE_TO_CHARS ${VANDREL_CXX_DOUBLE_TO_CHARS})
  endif()
  set(VANDREL_HAVE_DOUBLE_FROM_CHARS ${VANDREL_CXX_DOUBLE_FROM_CHARS})
endif()

if(VANDREL_HAVE_DOUBLE_TO_CHARS)
  message(STATUS "vandrel: reals written by std::to_chars")
elseif(NOT VANDREL_REAL_TEXT STREQUAL "auto")
  message(STATUS "vandrel: reals written by snprintf (VANDREL_REAL_TEXT=${VANDREL_REAL_TEXT})")
else()
  message(STATUS "vandrel: reals written by snprintf (the C++ library has no std::to_chars for double)")
endif()
if(VANDREL_HAVE_DOUBLE_FROM_CHARS)
  message(STATUS "vandrel: reals read by std::from_chars")
elseif(VANDREL_REAL_TEXT STREQUAL "stdio")
  message(STATUS "vandrel: reals read by istringstream (VANDREL_REAL_TEXT=stdio)")
else()
  message(STATUS "vandrel: reals read by istringstream (the C++ library has no std::from_chars for double)")
endif()
