// initSdkDrive: the start-up collection of the common parameters.
#include "common/comm_map.h"
#include "host/params_kit.h"
#include "jni/native_guard.h"
#include "jni/natives.h"
#include "log/logger.h"

namespace vandrel::natives {

void initSdkDrive(JNIEnv* env, jclass, jobject context) {
  Guarded(
      env, "initSdkDrive",
      [&] {
        CommMap::GetInstance()->Init(env, context);
        // The switch is read once the profile is in place.
        Logger::is_debug.store(ParamsKit::GetDebugModel(env, context));
      },
      [] {});
}

}  // namespace vandrel::natives
