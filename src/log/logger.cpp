#include "log/logger.h"

#include <android/log.h>
#include <jni.h>

#include "host/java_string.h"
#include "host/jni_scoped.h"
#include "log/log_tag.h"

static_assert(sizeof(std::atomic<bool>) == 1, "the debug flag is one byte");

std::atomic<bool> Logger::is_debug{true};

namespace {

constexpr char kLoggerClass[] = "cn/qbex/vandrel/base/utils/Logger";
constexpr char kTaggedSignature[] = "(Ljava/lang/String;Ljava/lang/Object;)V";
constexpr char kMessageSignature[] = "(Ljava/lang/String;)V";

struct LogMethod {
  const char* name;
  const char* signature;
  bool tagged;
};

constexpr LogMethod kDebug{"d", kTaggedSignature, true};
constexpr LogMethod kInfo{"i", kTaggedSignature, true};
constexpr LogMethod kError{"e", kTaggedSignature, true};
constexpr LogMethod kHandler{"logHandler", kMessageSignature, false};

void Send(JNIEnv* env, const LogMethod& method, const std::string& message) {
  vandrel::LocalRef<jclass> logger(env, env->FindClass(kLoggerClass));
  if (!logger) {
    vandrel::ClearPendingException(env);
    __android_log_print(ANDROID_LOG_ERROR, vandrel::kLogTag, "Logger clz is null");
    return;
  }
  // A logger without this method drops the line: the system log carries only
  // the fixed line about a missing class.
  const jmethodID id = env->GetStaticMethodID(logger.get(), method.name, method.signature);
  if (id == nullptr) {
    vandrel::ClearPendingException(env);
    return;
  }

  // The message is read up to its first zero byte, as a C text.
  vandrel::LocalRef<jstring> text(env, vandrel::NewJavaString(env, message.c_str()));
  if (!text) return;
  if (method.tagged) {
    vandrel::LocalRef<jstring> tag(env, vandrel::NewJavaString(env, vandrel::kLogTag));
    if (!tag) return;
    env->CallStaticVoidMethod(logger.get(), id, tag.get(), text.get());
  } else {
    env->CallStaticVoidMethod(logger.get(), id, text.get());
  }
  vandrel::ClearPendingException(env);
}

void Deliver(JNIEnv* env, const LogMethod& method, const std::string& message) noexcept {
  if (env == nullptr) return;
  // Native code may log while its own Java exception is pending. No JNI call
  // may run with it, so it is set aside for the call and thrown again after.
  vandrel::LocalRef<jthrowable> pending(env, env->ExceptionOccurred());
  if (pending) env->ExceptionClear();
  Send(env, method, message);
  if (pending) env->Throw(pending.get());
}

}  // namespace

void Logger::D(JNIEnv* env, const std::string& message) {
  if (!is_debug.load(std::memory_order_relaxed)) return;
  Deliver(env, kDebug, message);
}

void Logger::I(JNIEnv* env, const std::string& message) { Deliver(env, kInfo, message); }

void Logger::E(JNIEnv* env, const std::string& message) { Deliver(env, kError, message); }

void Logger::LogHandler(JNIEnv* env, const std::string& message) {
  Deliver(env, kHandler, message);
}
