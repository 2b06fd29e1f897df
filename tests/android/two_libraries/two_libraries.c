/* Loads libvandrel.so and then a second library of the app that calls its C
 * functions, the way an app's System.loadLibrary calls do (dlopen), each
 * library with a static C++ library of its own, and runs the second
 * library's calls from many threads. The system's liblog is in the process
 * first, as on a device, where the system's libraries have mapped the
 * platform's libc++ already: neither app library may map a shared C++
 * library beyond those. (The stand-in's stub liblog links the shared
 * libstdc++, so there an app library needing that same file would go
 * unseen here; the ELF gate's NEEDED row covers libvandrel.so.)
 *   two_libraries LIBLOG LIBVANDREL LIBSECOND */
#include <dlfcn.h>
#include <stdio.h>
#include <string.h>

typedef int (*RunFunction)(int threads, int rounds, char* message, size_t size);
typedef const char* (*NameFunction)(void);

enum { kMaxLibraries = 8, kPathSize = 256 };

/* The files of shared C++ libraries mapped into the process, at most
 * kMaxLibraries; returns their count. */
static int mapped_cxx_libraries(char paths[kMaxLibraries][kPathSize]) {
  char line[512];
  int count = 0;
  FILE* maps = fopen("/proc/self/maps", "r");
  if (maps == NULL) return 0;
  while (fgets(line, sizeof line, maps) != NULL) {
    const char* path = strchr(line, '/');
    int known = 0;
    int i;
    if (path == NULL || (strstr(path, "libstdc++") == NULL && strstr(path, "libc++") == NULL))
      continue;
    for (i = 0; i < count; ++i) known |= strncmp(paths[i], path, kPathSize - 1) == 0;
    if (!known && count < kMaxLibraries) {
      strncpy(paths[count], path, kPathSize - 1);
      paths[count][kPathSize - 1] = '\0';
      ++count;
    }
  }
  fclose(maps);
  return count;
}

/* Whether loading the app's libraries mapped a shared C++ library that the
 * process did not have before. */
static int new_cxx_library(char before[kMaxLibraries][kPathSize], int before_count) {
  char after[kMaxLibraries][kPathSize];
  int after_count = mapped_cxx_libraries(after);
  int found = 0;
  int i;
  int j;
  for (i = 0; i < after_count; ++i) {
    int known = 0;
    for (j = 0; j < before_count; ++j) known |= strcmp(after[i], before[j]) == 0;
    if (!known) {
      fprintf(stderr, "two_libraries: the app's libraries mapped a shared C++ library: %s",
              after[i]);
      found = 1;
    }
  }
  return found;
}

int main(int argc, char** argv) {
  void* vandrel;
  void* second;
  RunFunction run;
  NameFunction backend;
  char message[256] = "";
  char before[kMaxLibraries][kPathSize];
  int before_count;
  void* symbol;
  int found;
  int failed;
  if (argc != 4) {
    fprintf(stderr, "usage: two_libraries LIBLOG LIBVANDREL LIBSECOND\n");
    return 2;
  }
  if (dlopen(argv[1], RTLD_NOW | RTLD_LOCAL) == NULL) {
    fprintf(stderr, "two_libraries: %s\n", dlerror());
    return 1;
  }
  before_count = mapped_cxx_libraries(before);
  vandrel = dlopen(argv[2], RTLD_NOW | RTLD_LOCAL);
  if (vandrel == NULL) {
    fprintf(stderr, "two_libraries: %s\n", dlerror());
    return 1;
  }
  second = dlopen(argv[3], RTLD_NOW | RTLD_LOCAL);
  if (second == NULL) {
    fprintf(stderr, "two_libraries: %s\n", dlerror());
    return 1;
  }
  /* Object to function pointer by copy: ISO C has no cast between them. */
  symbol = dlsym(second, "second_library_run");
  memcpy(&run, &symbol, sizeof run);
  found = symbol != NULL;
  symbol = dlsym(vandrel, "AES_backend_name");
  memcpy(&backend, &symbol, sizeof backend);
  if (!found || symbol == NULL) {
    fprintf(stderr, "two_libraries: second_library_run or AES_backend_name not exported\n");
    return 1;
  }
  if (new_cxx_library(before, before_count)) return 1;
  failed = run(16, 200, message, sizeof message);
  if (failed != 0) {
    fprintf(stderr, "two_libraries: %d of 16 threads failed: %s\n", failed, message);
    return 1;
  }
  printf(
      "two_libraries: 16 threads x 200 rounds through the second library passed (AES back end "
      "%s)\n",
      backend());
  return 0;
}
