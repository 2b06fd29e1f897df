/*
 * Produces empty Java strings for natives, with a global reference in an atomic as the reserve
 * when NewStringUTF fails.
 */
#include "jnisupport/empty_java_string.h"

#include <atomic>

#include "jnisupport/jni_scoped.h"

namespace vandrel {
namespace {

// Written by the load and unload hooks only; no native runs across either.
std::atomic<jstring> g_kept{nullptr};

}  // namespace

void KeepEmptyJavaString(JNIEnv* env) noexcept {
  const LocalRef<jstring> empty(env, env->NewStringUTF(""));
  if (!empty) {
    ClearPendingException(env);
    return;
  }
  // The local reference dies with this call; only a global one outlives the load hook.
  const auto kept = static_cast<jstring>(env->NewGlobalRef(empty.get()));
  if (kept == nullptr) {
    ClearPendingException(env);
    return;
  }
  if (const jstring old = g_kept.exchange(kept)) env->DeleteGlobalRef(old);
}

void DropEmptyJavaString(JNIEnv* env) noexcept {
  if (const jstring old = g_kept.exchange(nullptr)) env->DeleteGlobalRef(old);
}

jstring EmptyJavaString(JNIEnv* env) noexcept {
  if (env == nullptr) return nullptr;
  // NewStringUTF must not be called with an exception pending.
  ClearPendingException(env);
  if (const jstring made = env->NewStringUTF("")) return made;
  ClearPendingException(env);  // OutOfMemoryError
  const jstring kept = g_kept.load();
  if (kept == nullptr) return nullptr;
  // Callers get a local reference of their own, so the kept global one is never handed out.
  const auto local = static_cast<jstring>(env->NewLocalRef(kept));
  if (local == nullptr) ClearPendingException(env);
  return local;
}

}  // namespace vandrel
