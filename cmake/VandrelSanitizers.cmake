# -DVANDREL_SANITIZE=address,undefined (or thread): every target of the tree
# is built and linked with those sanitizers, and any report is fatal.
set(VANDREL_SANITIZE "" CACHE STRING "Sanitizers to build with, e.g. address,undefined or thread")

# The flags, also for trees built against this one (tests/install's consumers).
set(VANDREL_SANITIZE_FLAGS "")
if(VANDREL_SANITIZE)
  set(VANDREL_SANITIZE_FLAGS -fsanitize=${VANDREL_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_compile_options(${VANDREL_SANITIZE_FLAGS})
  add_link_options(-fsanitize=${VANDREL_SANITIZE})
endif()
