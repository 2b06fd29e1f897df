// LimitHooks: the process's address space, narrowed for a moment so that the
// library's own allocations (malloc, new) fail as they would on a device
// whose memory is used up. Only for child JVMs; never under a sanitizer,
// whose shadow memory needs far more address space than it uses.
#include <sys/resource.h>

#include <cstdio>

#include "hooks.h"

namespace {

rlimit g_saved{};
bool g_limited = false;

// VmSize of /proc/self/status: the address space mapped now, in bytes.
long long AddressSpaceInUse() {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (status == nullptr) return -1;
  char line[256];
  long long kib = -1;
  while (std::fgets(line, sizeof line, status) != nullptr) {
    if (std::sscanf(line, "VmSize: %lld kB", &kib) == 1) break;
  }
  std::fclose(status);
  return kib < 0 ? -1 : kib * 1024;
}

// Lets the process map at most `margin` bytes more than it has mapped now.
// The child runs with one malloc arena and a fixed mmap threshold
// (MemoryLimitsTest sets both), so that every large block is a mapping of
// its own that the limit refuses, while small ones still find room.
jboolean NarrowAddressSpace(JNIEnv*, jclass, jlong margin) {
  const long long in_use = AddressSpaceInUse();
  if (in_use < 0) return JNI_FALSE;
  if (!g_limited && getrlimit(RLIMIT_AS, &g_saved) != 0) return JNI_FALSE;
  rlimit limit = g_saved;
  limit.rlim_cur = static_cast<rlim_t>(in_use + margin);
  if (setrlimit(RLIMIT_AS, &limit) != 0) return JNI_FALSE;
  g_limited = true;
  return JNI_TRUE;
}

void RestoreAddressSpace(JNIEnv*, jclass) {
  if (g_limited) setrlimit(RLIMIT_AS, &g_saved);
  g_limited = false;
}

const hooks::HookTable kLimitHooks{
    "cn/qbex/vandrel/testhost/LimitHooks",
    {
        hooks::Row("narrowAddressSpace", "(J)Z", NarrowAddressSpace),
        hooks::Row("restoreAddressSpace", "()V", RestoreAddressSpace),
    }};

}  // namespace
