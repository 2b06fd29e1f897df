/*
 * Reads host settings by calling Java methods over JNI: the two code getters go through
 * GetValue4Properties with a fixed key, while the debug flag uses a separate Java method that
 * returns a boolean.
 */
#include "host/params_kit.h"

#include <string>

#include "host/host_call.h"

namespace {

using vandrel::HostMethod;

constexpr char kConfigFile[] = "qbex_cfg.properties";
constexpr char kConfigGroup[] = "qbex_game";

// The three String parameters after the Context are filled by position from the braced list at the
// call, so both must change together.
constexpr auto kValue4Properties =
    HostMethod("cn/qbex/support/PropertiesUtils", "getValue4Properties",
               "(Landroid/content/Context;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)"
               "Ljava/lang/String;",
               "PropertiesUtils clz is null");
// Returns Z, a Java boolean, hence ContextBoolean below.
constexpr auto kOwnDebug =
    HostMethod("cn/qbex/support/mossgate/OwnDebugUtils", "isOwnDebug",
               "(Landroid/content/Context;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)Z",
               "OwnDebugUtils clz is null");

}  // namespace

std::string ParamsKit::GetValue4Properties(JNIEnv* env, jobject context, const std::string& key) {
  // c_str() ends the key at its first zero byte.
  return vandrel::ContextText(env, kValue4Properties, context,
                              {kConfigFile, kConfigGroup, key.c_str()});
}

std::string ParamsKit::GetGcpCode(JNIEnv* env, jobject context) {
  return GetValue4Properties(env, context, "QBEX_GCP_CODE");
}

std::string ParamsKit::GetGameCode(JNIEnv* env, jobject context) {
  return GetValue4Properties(env, context, "QBEX_GAME_CODE");
}

bool ParamsKit::GetDebugModel(JNIEnv* env, jobject context) {
  // With no value, the result is false, which callers cannot tell from a flag that is off.
  return vandrel::ContextBoolean(env, kOwnDebug, context,
                                 {kConfigFile, kConfigGroup, "QBEX_OWN_DEBUG"})
      .value_or(false);
}
