/* A process with libvandrel.so and a second library that has its own
 * static C++ library: the second calls the C interface from many threads,
 * and this program (plain C) sees the parameter it set. */
#include <stdio.h>
#include <string.h>

#include "capi/vandrel.h"

int second_library_run(int threads, int rounds);

int main(void) {
  char* common = NULL;
  size_t length = 0;
  int failed = second_library_run(16, 500);
  if (failed != 0) {
    fprintf(stderr, "FAIL %d round trips of the second library\n", failed);
    return 1;
  }
  if (vandrel_get_common(&common, &length) != VANDREL_OK ||
      strcmp(common, "{\"common\":{\"from\":\"second\"}}") != 0) {
    fprintf(stderr, "FAIL the common map: %s\n", common != NULL ? common : "(none)");
    vandrel_free(common);
    return 1;
  }
  vandrel_free(common);
  printf("two libraries: ok\n");
  return 0;
}
