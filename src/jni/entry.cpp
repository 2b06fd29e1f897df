// The load hook and the native method table.
#include <jni.h>

#include "jni/natives.h"
#include "jnisupport/empty_java_string.h"
#include "vandrel_export.h"

namespace {

constexpr char kDriverClass[] = "cn/qbex/vandrel/core/impl/SdkDrive";
constexpr char kJobSignature[] =
    "(Landroid/content/Context;Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;";

template <typename Handler>
void* Fn(Handler handler) {
  return reinterpret_cast<void*>(handler);
}

// The JDK's JNINativeMethod takes char*, the NDK's const char*.
char* Text(const char* text) { return const_cast<char*>(text); }

}  // namespace

extern "C" VANDREL_API jint JNI_OnLoad(JavaVM* vm, void* /*reserved*/) {
  JNIEnv* env = nullptr;
  if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK) return JNI_ERR;

  using namespace vandrel::natives;
  const JNINativeMethod table[] = {
      {Text("initSdkDrive"), Text("(Landroid/content/Context;)V"), Fn(initSdkDrive)},
      {Text("setParam"), Text("(Ljava/lang/String;Ljava/lang/String;)V"), Fn(setParam)},
      {Text("getParam"), Text("(Ljava/lang/String;)Ljava/lang/String;"), Fn(getParam)},
      {Text("invokeJob"), Text(kJobSignature), Fn(invokeJob)},
      {Text("parseJob"), Text(kJobSignature), Fn(parseJob)},
      {Text("getComm"), Text("(Landroid/content/Context;)Ljava/lang/String;"), Fn(getComm)},
  };

  constexpr jint kCount = static_cast<jint>(sizeof(table) / sizeof(table[0]));

  const jclass driver = env->FindClass(kDriverClass);
  if (driver == nullptr) {
    // The failed load itself is the report; the VM sees JNI_ERR.
    env->ExceptionClear();
    return JNI_ERR;
  }
  const jint registered = env->RegisterNatives(driver, table, kCount);
  env->DeleteLocalRef(driver);
  if (registered < 0) {
    env->ExceptionClear();
    return JNI_ERR;
  }
  // So that a native still has "" to return when the heap is used up.
  vandrel::KeepEmptyJavaString(env);
  return JNI_VERSION_1_6;
}

extern "C" VANDREL_API void JNI_OnUnload(JavaVM* vm, void* /*reserved*/) {
  JNIEnv* env = nullptr;
  if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK) return;
  vandrel::DropEmptyJavaString(env);
}
