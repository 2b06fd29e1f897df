# Warnings every target of ours is built with; -Werror only where asked for,
# so a newer compiler's new warning never stops a user's build.
option(VANDREL_WERROR "Treat warnings as errors" OFF)

add_library(vandrel_warnings INTERFACE)
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  target_compile_options(vandrel_warnings INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
    -Wcast-align -Wformat=2 -Wnull-dereference
    $<$<COMPILE_LANGUAGE:CXX>:-Wnon-virtual-dtor -Wold-style-cast>)
  if(VANDREL_WERROR)
    target_compile_options(vandrel_warnings INTERFACE -Werror)
  endif()
endif()
