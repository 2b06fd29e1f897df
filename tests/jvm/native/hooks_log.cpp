// LogHooks: the logging bridge as native callers use it.
#include <string>

#include "hooks.h"
#include "host/tool_kit.h"
#include "jnisupport/jni_scoped.h"
#include "log/logger.h"

namespace {

std::string Text(JNIEnv* env, jstring message) { return ToolKit::JString2String(env, message); }

void D(JNIEnv* env, jclass, jstring message) { Logger::D(env, Text(env, message)); }
void I(JNIEnv* env, jclass, jstring message) { Logger::I(env, Text(env, message)); }
void E(JNIEnv* env, jclass, jstring message) { Logger::E(env, Text(env, message)); }
void LogHandler(JNIEnv* env, jclass, jstring message) {
  Logger::LogHandler(env, Text(env, message));
}

void EBytes(JNIEnv* env, jclass, jbyteArray message) {
  const jsize length = env->GetArrayLength(message);
  std::string bytes(static_cast<size_t>(length), '\0');
  env->GetByteArrayRegion(message, 0, length, reinterpret_cast<jbyte*>(&bytes[0]));
  Logger::E(env, bytes);
}

// Logs while the caller's own Java exception is pending; the exception must
// reach Java unchanged and no JNI call may run while it is pending.
void EWhilePending(JNIEnv* env, jclass, jstring message) {
  const std::string text = Text(env, message);
  vandrel::LocalRef<jclass> failure(env, env->FindClass("java/lang/IllegalStateException"));
  env->ThrowNew(failure.get(), "pending before logging");
  Logger::E(env, text);
}

// Many lines within one native call: each must give back its local references.
void ERepeatedly(JNIEnv* env, jclass, jstring message, jint times) {
  const std::string text = Text(env, message);
  for (jint i = 0; i < times; ++i) Logger::E(env, text);
}

jboolean IsDebug(JNIEnv*, jclass) { return Logger::is_debug.load() ? JNI_TRUE : JNI_FALSE; }
void SetDebug(JNIEnv*, jclass, jboolean on) { Logger::is_debug.store(on == JNI_TRUE); }

const hooks::HookTable kLogHooks{
    "cn/qbex/vandrel/testhost/LogHooks",
    {
        hooks::Row("d", "(Ljava/lang/String;)V", D),
        hooks::Row("i", "(Ljava/lang/String;)V", I),
        hooks::Row("e", "(Ljava/lang/String;)V", E),
        hooks::Row("logHandler", "(Ljava/lang/String;)V", LogHandler),
        hooks::Row("eBytes", "([B)V", EBytes),
        hooks::Row("eWhilePending", "(Ljava/lang/String;)V", EWhilePending),
        hooks::Row("eRepeatedly", "(Ljava/lang/String;I)V", ERepeatedly),
        hooks::Row("isDebug", "()Z", IsDebug),
        hooks::Row("setDebug", "(Z)V", SetDebug),
    }};

}  // namespace
