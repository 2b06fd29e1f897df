// EntryHooks: calls libvandrel.so's own load hook again, from the calling
// thread or from a thread the JVM does not know.
#include <dlfcn.h>

#include <thread>

#include "hooks.h"
#include "log/logger.h"

namespace {

using LoadHook = jint (*)(JavaVM*, void*);

// JNI_OnLoad of the library that holds Logger::is_debug, not the hooks' own.
LoadHook LibraryLoadHook() {
  Dl_info info{};
  if (dladdr(static_cast<const void*>(&Logger::is_debug), &info) == 0) return nullptr;
  void* library = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
  if (library == nullptr) return nullptr;
  void* symbol = dlsym(library, "JNI_OnLoad");
  dlclose(library);
  return reinterpret_cast<LoadHook>(symbol);
}

JavaVM* Vm(JNIEnv* env) {
  JavaVM* vm = nullptr;
  return env->GetJavaVM(&vm) == JNI_OK ? vm : nullptr;
}

jint OnLoad(JNIEnv* env, jclass) {
  const LoadHook hook = LibraryLoadHook();
  return hook != nullptr ? hook(Vm(env), nullptr) : -100;
}

jint OnLoadDetached(JNIEnv* env, jclass) {
  const LoadHook hook = LibraryLoadHook();
  JavaVM* vm = Vm(env);
  if (hook == nullptr) return -100;
  jint result = -100;
  std::thread([&] { result = hook(vm, nullptr); }).join();
  return result;
}

// clang-format off
const hooks::HookTable kEntryHooks{
    "cn/qbex/vandrel/testhost/EntryHooks",
    {
        hooks::Row("onLoad", "()I", OnLoad),
        hooks::Row("onLoadDetached", "()I", OnLoadDetached),
    }};
// clang-format on

}  // namespace
