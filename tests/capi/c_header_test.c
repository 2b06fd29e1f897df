/* The C interface compiled as C89 (-std=c89 -pedantic-errors) and called
 * from C: a request sealed and opened again, results freed, a bad key
 * refused. */
#include <string.h>

#include "capi/vandrel.h"

int vandrel_c_header_check(void);

/* 0 when every step gives what it should, else the failing step. */
int vandrel_c_header_check(void) {
  static const char key[] = "0123456789abcdef";
  static const char request[] = "{\"uid\":\"42\"}";
  char* sealed = NULL;
  size_t sealed_len = 0;
  char* opened = NULL;
  size_t opened_len = 0;
  int status;
  int failed = 0;

  status = vandrel_seal(key, 16, request, strlen(request), &sealed, &sealed_len);
  if (status != VANDREL_OK || sealed == NULL || sealed_len % 32 != 0) return 1;
  status = vandrel_open(key, 16, sealed, sealed_len, &opened, &opened_len);
  if (status != VANDREL_OK || opened_len != strlen(opened)) failed = 2;
  if (failed == 0 &&
      (strncmp(opened, "{\"common\":", 10) != 0 || strstr(opened, "\"uid\":\"42\"") == NULL)) {
    failed = 3;
  }
  vandrel_free(opened);
  vandrel_free(sealed);
  if (failed != 0) return failed;

  status = vandrel_seal(key, 15, request, strlen(request), &sealed, &sealed_len);
  if (status != VANDREL_BAD_KEY || sealed != NULL || sealed_len != 0) return 4;
  if (strcmp(vandrel_status_text(status), "bad key") != 0) return 5;
  vandrel_free(NULL);
  return 0;
}
