# `ctest -T memcheck` runs every selected test under valgrind's memcheck
# (scripts/stages/30-valgrind.sh): an invalid access, a use of an undefined
# value or a definite or indirect leak makes the test exit 99, so it fails.
# CTest keeps each test's own ENVIRONMENT and WORKING_DIRECTORY there.
set(MEMORYCHECK_COMMAND_OPTIONS
  "--tool=memcheck --error-exitcode=99 --leak-check=full --errors-for-leak-kinds=definite,indirect --show-leak-kinds=definite,indirect --num-callers=40")
# The dashboard targets (Experimental, Nightly, ...) are of no use here.
set_property(GLOBAL PROPERTY CTEST_TARGETS_ADDED 1)
include(CTest)
