// initSdkDrive: the start-up collection of the common parameters.
#include "common/comm_map.h"
#include "jni/native_guard.h"
#include "jni/natives.h"

namespace vandrel::natives {

void initSdkDrive(JNIEnv* env, jobject, jobject context) {
  Guarded(
      env, "initSdkDrive", [&] { CommMap::GetInstance()->Init(env, context); }, [] {});
}

}  // namespace vandrel::natives
