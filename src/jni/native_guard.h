// The fence between a native and the JVM: no C++ exception crosses it, and a
// native that returns a string returns one on every path.
#ifndef VANDREL_JNI_NATIVE_GUARD_H
#define VANDREL_JNI_NATIVE_GUARD_H

#include <jni.h>

#include <exception>
#include <string>
#include <utility>

#include "jnisupport/empty_java_string.h"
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

// A native's refusal: one error line and the empty string.
inline jstring Refuse(JNIEnv* env, const char* native, const char* reason) noexcept {
  ReportNativeFailure(env, native, reason);
  return EmptyJavaString(env);
}

// The string a native hands to Java: the result, or, when the JVM could not
// make it, the refusal. Ownership leaves here.
inline jstring Returned(JNIEnv* env, const char* native, LocalRef<jstring> result) noexcept {
  if (!result) return Refuse(env, native, "result string not made");
  return result.Release();
}

}  // namespace vandrel

#endif  // VANDREL_JNI_NATIVE_GUARD_H
