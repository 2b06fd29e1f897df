#include "log/logger.h"

#include <jni.h>

#include "jnisupport/java_call.h"
#include "jnisupport/java_text.h"
#include "jnisupport/jni_scoped.h"
#include "log/system_log.h"
#include "vandrel_log_tag.h"

static_assert(sizeof(std::atomic<bool>) == 1, "the debug flag is one byte");

std::atomic<bool> Logger::is_debug{true};

namespace {

using vandrel::JavaMember;
using vandrel::MemberKind;

constexpr char kLoggerClass[] = "cn/qbex/vandrel/base/utils/Logger";
constexpr char kTaggedSignature[] = "(Ljava/lang/String;Ljava/lang/Object;)V";
constexpr char kMessageSignature[] = "(Ljava/lang/String;)V";
constexpr char kLoggerMissing[] = "Logger clz is null";

// A missing logger class is the one thing said, to the system log; a logger
// without the method, or one that throws, drops the line: reporting through
// the logger would only fail again.
struct LogMethod {
  JavaMember member;
  bool tagged;  // (tag, message) rather than (message)
};

constexpr LogMethod Tagged(const char* name) {
  return {{MemberKind::kStaticMethod, kLoggerClass, name, kTaggedSignature, kLoggerMissing,
           vandrel::ToSystemLog, nullptr},
          true};
}

constexpr LogMethod kDebug = Tagged("d");
constexpr LogMethod kInfo = Tagged("i");
constexpr LogMethod kError = Tagged("e");
constexpr LogMethod kHandler{{MemberKind::kStaticMethod, kLoggerClass, "logHandler",
                              kMessageSignature, kLoggerMissing, vandrel::ToSystemLog, nullptr},
                             false};

jvalue Object(jobject object) {
  jvalue value{};
  value.l = object;
  return value;
}

void Send(JNIEnv* env, const LogMethod& method, const std::string& message) {
  // The message is read up to its first zero byte, as a C text.
  const vandrel::LocalRef<jstring> text = vandrel::NewJavaString(env, message.c_str());
  if (!text) return;
  const vandrel::LocalRef<jstring> tag(
      env, method.tagged ? vandrel::NewJavaString(env, vandrel::kLogTag).Release() : nullptr);
  if (method.tagged && !tag) return;
  const jvalue tagged[] = {Object(tag.get()), Object(text.get())};
  const jvalue plain[] = {Object(text.get())};
  vandrel::CallVoid(env, method.member, nullptr, method.tagged ? tagged : plain);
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
