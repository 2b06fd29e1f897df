// ParamsKit: the host's configuration ("qbex_cfg.properties", group
// "qbex_game") read through its Java support classes on every call.
#ifndef VANDREL_HOST_PARAMS_KIT_H
#define VANDREL_HOST_PARAMS_KIT_H

#include <jni.h>

#include <string>

#include "vandrel_export.h"

class VANDREL_API ParamsKit {
 public:
  // PropertiesUtils.getValue4Properties(context, file, group, key); "" when
  // the class or method is missing, the call throws or the value is null.
  static std::string GetValue4Properties(JNIEnv* env, jobject context, const std::string& key);
  static std::string GetGcpCode(JNIEnv* env, jobject context);   // QBEX_GCP_CODE
  static std::string GetGameCode(JNIEnv* env, jobject context);  // QBEX_GAME_CODE
  // OwnDebugUtils.isOwnDebug(context, file, group, "QBEX_OWN_DEBUG"); false
  // on any failure.
  static bool GetDebugModel(JNIEnv* env, jobject context);
};

#endif  // VANDREL_HOST_PARAMS_KIT_H
