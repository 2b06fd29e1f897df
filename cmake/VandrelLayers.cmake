# The library is built in layers: each folder of src/ is a target of its own
# that links only the layers below it, and offers its headers ("log/...")
# only to the layers that link it (through a folder of its own under the
# build tree), so an include that climbs is a build error. The top layers,
# jni/ (the natives) and capi/ (the C interface), stand side by side: each
# uses common/ and neither reaches the other.
#
#   vandrel_layer(NAME SOURCES... [USES TARGETS...])
#       vandrel_NAME from the folder NAME's sources; every layer uses
#       vandrel_base (src/base: the export macro and the version)
#
# Layers are object libraries, gathered into the shared library and the
# static archive by src/CMakeLists.txt (the list VANDREL_LAYERS). A tree that
# builds only some layers into a program of its own (tests/cross/armhf) sets
# VANDREL_LAYER_KIND to STATIC first.
if(NOT VANDREL_LAYER_KIND)
  set(VANDREL_LAYER_KIND OBJECT)
endif()
set(VANDREL_LAYER_ROOT "${CMAKE_BINARY_DIR}/layers")

function(vandrel_layer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;USES" ${ARGN})
  set(root "${VANDREL_LAYER_ROOT}/${name}")
  file(MAKE_DIRECTORY "${root}")
  file(CREATE_LINK "${CMAKE_CURRENT_SOURCE_DIR}" "${root}/${name}" SYMBOLIC)
  add_library(vandrel_${name} ${VANDREL_LAYER_KIND} ${ARG_SOURCES})
  target_include_directories(vandrel_${name} PUBLIC "$<BUILD_INTERFACE:${root}>")
  target_compile_definitions(vandrel_${name} PRIVATE VANDREL_BUILDING_LIBRARY)
  target_link_libraries(vandrel_${name} PUBLIC vandrel_base ${ARG_USES} PRIVATE vandrel_warnings)
  set_property(GLOBAL APPEND PROPERTY VANDREL_LAYERS vandrel_${name})
endfunction()
