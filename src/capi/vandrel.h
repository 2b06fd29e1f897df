/* The C interface of libvandrel.so: sealing requests, opening responses and
 * the common parameters, for native code of the game that has no JVM at
 * hand (C and C++ engines, C# through P/Invoke). Only C types cross it.
 *
 * Every function returns a vandrel_status; vandrel_status_text names it.
 * A result (char**, with its length in size_t*) is made only on VANDREL_OK:
 * a new block, zero-terminated, that the caller frees with vandrel_free
 * (never libc's free: the library's allocator need not be the caller's).
 * On any other status *result is set to null and *length to 0: there is
 * never a part of a result.
 *
 * A key is a key text as the SDK's Java side passes it: its first 16 bytes
 * are the AES-128 key (the IV is the same bytes reversed), the rest is
 * ignored. The functions share the JNI natives' code: vandrel_seal gives
 * exactly the text invokeJob gives for the same key, request and common
 * map, vandrel_open exactly what parseJob gives (as bytes: parseJob's
 * string is these bytes decoded as UTF-8), and the common map is the
 * one map of the process, shared with Java's getParam, setParam, getComm
 * and with what initSdkDrive collected.
 *
 * Nothing throws, nothing is logged (the key least of all), and every
 * function may be called from many threads at once and on a small stack.
 * Texts are counted, not zero-terminated; a null pointer is allowed only
 * with the length 0. */
#ifndef VANDREL_VANDREL_H
#define VANDREL_VANDREL_H

#include <stddef.h>

#include "vandrel_export.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef enum vandrel_status {
  VANDREL_OK = 0,
  /* A null pointer with a length other than 0, or a null result pointer. */
  VANDREL_BAD_ARGUMENT = 1,
  /* A key shorter than 16 bytes, or one with a zero byte among them (a
   * Java key text never has one). */
  VANDREL_BAD_KEY = 2,
  /* A request whose top level is an array, a string, a number or a
   * boolean: it cannot take the member "common". Text that is not JSON at
   * all reads as an empty object, as it does for invokeJob. */
  VANDREL_NOT_AN_OBJECT = 3,
  /* A text nested deeper than 1000 levels, or deeper than the calling
   * thread's stack has room to read (only text that is not strict JSON
   * is read with stack per level). */
  VANDREL_TOO_DEEP = 4,
  /* An input longer than 2^31 - 1 bytes, or a result that would be: the
   * most a Java string holds, so what is sealed here could be sealed for
   * Java too. */
  VANDREL_TOO_LARGE = 5,
  /* Memory ran out; nothing was changed and nothing is returned. */
  VANDREL_OUT_OF_MEMORY = 6,
  /* A sealed text that is empty, of odd length, shorter than one block
   * (32 digits) or with a character that is not a hex digit. */
  VANDREL_BAD_SEALED_TEXT = 7,
  /* A response envelope that is not a JSON object with a string member
   * "p". */
  VANDREL_BAD_ENVELOPE = 8,
  /* A failure the library did not foresee; nothing is returned. */
  VANDREL_FAILED = 9
} vandrel_status;

/* Seals a request: its compact JSON with the member "common" set to the
 * common map as it is now, AES-128-CBC under the key, as lower-case hex.
 * The request is UTF-8 (other bytes are taken as jsoncpp takes them);
 * empty or non-JSON text seals as {"common":...}. */
VANDREL_API int vandrel_seal(const char* key, size_t key_len, const char* request,
                             size_t request_len, char** sealed, size_t* sealed_len);

/* Opens a sealed text (digits of either case; digits after the last whole
 * block are ignored): the plain text up to its first zero byte. Padding is
 * removed when valid; otherwise the text is cut at its first byte from 1
 * to 16, so a wrong key gives garbage, not an error. */
VANDREL_API int vandrel_open(const char* key, size_t key_len, const char* sealed, size_t sealed_len,
                             char** opened, size_t* opened_len);

/* Opens a response envelope {"p":"<sealed text>"} (other members are
 * ignored): the opened member "p", as vandrel_open opens it. */
VANDREL_API int vandrel_open_envelope(const char* key, size_t key_len, const char* response,
                                      size_t response_len, char** opened, size_t* opened_len);

/* Sets the common parameter `name` to the string `value`, as Java's
 * setParam does ("device_id" also records whether it is the collected
 * Android ID, as "id_type"). */
VANDREL_API int vandrel_set_param(const char* name, size_t name_len, const char* value,
                                  size_t value_len);

/* The common parameter `name` as text, as Java's getParam gives it: a
 * string's bytes, an integer's digits, "" for a parameter never set. */
VANDREL_API int vandrel_get_param(const char* name, size_t name_len, char** value,
                                  size_t* value_len);

/* The whole common map as JSON text, {"common":{...}}, as Java's getComm
 * gives it. */
VANDREL_API int vandrel_get_common(char** json, size_t* json_len);

/* Frees a result of the functions above; null is allowed. */
VANDREL_API void vandrel_free(void* result);

/* The name of a status, such as "bad key"; "unknown status" for a number
 * that is none. A static text: never freed. */
VANDREL_API const char* vandrel_status_text(int status);

#ifdef __cplusplus
}
#endif

#endif /* VANDREL_VANDREL_H */
