/*
 * Returns VANDREL_VERSION through an unmangled C symbol, findable by plain name.
 */
#include "vandrel_version.h"

extern "C" const char* vandrel_version(void) { return VANDREL_VERSION; }
