# The library is built in layers: each folder of src/ is a target of its own
# that links only the layers below it, and offers its headers ("log/...")
# only to the layers that link it (through a folder of its own under the
# build tree), so an include that climbs is a build error.
#
#   vandrel_base_layer(SRC_DIR)   vandrel_base: the two headers every layer
#                                 and the installed interface share
#   vandrel_layer(NAME SOURCES... [USES TARGETS...])
#                                 vandrel_NAME from the folder NAME's sources
#
# Layers are object libraries, gathered into the shared library and the
# static archive by src/CMakeLists.txt (the list VANDREL_LAYERS). A tree that
# builds only some layers into a program of its own (tests/cross/armhf) sets
# VANDREL_LAYER_KIND to STATIC first.
if(NOT VANDREL_LAYER_KIND)
  set(VANDREL_LAYER_KIND OBJECT)
endif()
set(VANDREL_LAYER_ROOT "${CMAKE_BINARY_DIR}/layers")

function(vandrel_base_layer src_dir)
  add_library(vandrel_base INTERFACE)
  file(MAKE_DIRECTORY "${VANDREL_LAYER_ROOT}/base")
  foreach(header vandrel_export.h vandrel_jni_fwd.h)
    file(CREATE_LINK "${src_dir}/${header}" "${VANDREL_LAYER_ROOT}/base/${header}"
      COPY_ON_ERROR SYMBOLIC)
  endforeach()
  target_include_directories(vandrel_base INTERFACE "$<BUILD_INTERFACE:${VANDREL_LAYER_ROOT}/base>")
  find_package(Threads REQUIRED)
  target_link_libraries(vandrel_base INTERFACE Threads::Threads)
endfunction()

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
