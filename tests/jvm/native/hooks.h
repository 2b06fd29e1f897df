// Test hooks: natives that call libvandrel.so's exported C++ interface the
// way other native code in a game does. Each hooks_*.cpp file binds one Java
// class of cn.qbex.vandrel.testhost with a static HookTable.
#ifndef VANDREL_TESTS_JVM_HOOKS_H
#define VANDREL_TESTS_JVM_HOOKS_H

#include <jni.h>

#include <initializer_list>
#include <vector>

namespace hooks {

struct HookTable {
  // Registers itself; JNI_OnLoad of the hooks library binds every table.
  HookTable(const char* class_path, std::initializer_list<JNINativeMethod> methods);
  const char* class_path;
  std::vector<JNINativeMethod> methods;
};

// "name", "signature", handler -> a JNINativeMethod row.
template <typename Handler>
JNINativeMethod Row(const char* name, const char* signature, Handler handler) {
  return JNINativeMethod{const_cast<char*>(name), const_cast<char*>(signature),
                         reinterpret_cast<void*>(handler)};
}

}  // namespace hooks

#endif  // VANDREL_TESTS_JVM_HOOKS_H
