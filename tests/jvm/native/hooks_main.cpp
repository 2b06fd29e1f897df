/*
 * Gathers the hook tables that register themselves during static construction, then binds their
 * natives once the JVM calls JNI_OnLoad, which runs after those constructors. One table that fails
 * to bind fails the whole load.
 */
#include <cstdio>

#include "hooks.h"

namespace hooks {
namespace {

std::vector<HookTable*>& Tables() {
  // Built on first use, so a table constructed in another source file finds the list ready
  // whatever the initialization order.
  static std::vector<HookTable*> tables;
  return tables;
}

}  // namespace

HookTable::HookTable(const char* path, std::initializer_list<JNINativeMethod> rows)
    : class_path(path), methods(rows) {
  // Only the address is kept, so a table must have static storage.
  Tables().push_back(this);
}

}  // namespace hooks

extern "C" JNIEXPORT jint JNI_OnLoad(JavaVM* vm, void*) {
  JNIEnv* env = nullptr;
  if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK) return JNI_ERR;
  for (const hooks::HookTable* table : hooks::Tables()) {
    jclass owner = env->FindClass(table->class_path);
    if (owner == nullptr) {
      env->ExceptionClear();
      std::fprintf(stderr, "hooks: no class %s\n", table->class_path);
      return JNI_ERR;
    }
    const jint result = env->RegisterNatives(owner, table->methods.data(),
                                             static_cast<jint>(table->methods.size()));
    env->DeleteLocalRef(owner);
    if (result < 0) return JNI_ERR;
  }
  return JNI_VERSION_1_6;
}
