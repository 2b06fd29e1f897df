// The fence between a native and the JVM: no C++ exception crosses it.
#ifndef VANDREL_JNI_NATIVE_GUARD_H
#define VANDREL_JNI_NATIVE_GUARD_H

#include <jni.h>

#include <exception>
#include <string>
#include <utility>

#include "host/tool_kit.h"
#include "jnisupport/jni_scoped.h"
#include "log/logger.h"

namespace vandrel {

// Logs "<native> failed: <reason>" through Logger::E, never throwing.
inline void ReportNativeFailure(JNIEnv* env, const char* native, const char* reason) noexcept {
  try {
    ClearPendingException(env);
    Logger::E(env, std::string(native) + " failed: " + reason);
  } catch (...) {
    // Out of memory while reporting: the native's safe result still stands.
  }
}

// Runs a native's body; an exception becomes a logged line and `fallback()`.
template <typename Body, typename Fallback>
auto Guarded(JNIEnv* env, const char* native, Body&& body, Fallback&& fallback) noexcept
    -> decltype(body()) {
  try {
    return std::forward<Body>(body)();
  } catch (const std::exception& error) {
    ReportNativeFailure(env, native, error.what());
  } catch (...) {
    ReportNativeFailure(env, native, "unknown error");
  }
  return std::forward<Fallback>(fallback)();
}

// The safe result of a native that returns a string.
inline jstring EmptyJavaString(JNIEnv* env) noexcept { return ToolKit::GetJString(env, ""); }

}  // namespace vandrel

#endif  // VANDREL_JNI_NATIVE_GUARD_H
