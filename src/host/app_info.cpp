// The application's and the SDK's attributes: name, package and versions.
#include <jni.h>

#include <optional>
#include <string>
#include <utility>

#include "host/context_call.h"
#include "host/host_call.h"
#include "host/jni_scoped.h"
#include "host/tool_kit.h"
#include "log/logger.h"

namespace {

using vandrel::HostMember;

// Class paths use slashes, the form JNI's class lookup takes. The line after each path is what its
// rows give as the missing-class report, so that report names the class but not the getter that
// asked for it.
constexpr char kAppUtils[] = "cn/qbex/support/AppUtils";
constexpr char kAppUtilsMissing[] = "AppUtils clz is null";
constexpr char kVersion[] = "cn/qbex/vandrel/Version";
constexpr char kVersionMissing[] = "Version clz is null";

constexpr HostMember kAppName{kAppUtils, "getAppName", vandrel::kContextToString, kAppUtilsMissing};
constexpr HostMember kVersionName{kAppUtils, "getVersionName", vandrel::kContextToString,
                                  kAppUtilsMissing};
constexpr HostMember kVersionCode{kAppUtils, "getVersionCodeStr", vandrel::kContextToString,
                                  kAppUtilsMissing};
// In the two Version rows the third value is a field's type, where the AppUtils rows have a method
// signature. These rows are read with GetStaticObject and take no context.
constexpr HostMember kServerVersion{kVersion, "SERVER_VERSION", vandrel::kJavaStringType,
                                    kVersionMissing};
constexpr HostMember kClientVersion{kVersion, "VERSION_NAME", vandrel::kJavaStringType,
                                    kVersionMissing};
// An instance method of the context's own class; the class path only names
// it in reports.
constexpr HostMember kPackageName{"android/content/Context", "getPackageName",
                                  "()Ljava/lang/String;", "Context clz is null"};

// The null check on env stands before the field is read, and gives the same empty text that
// GetPackageName gives for a null env.
std::string StaticFieldText(JNIEnv* env, const HostMember& field) {
  if (env == nullptr) return {};
  return vandrel::HostText(env, vandrel::GetStaticObject(env, field));
}

}  // namespace

// A null context needs no check here: ContextText reports it and gives "" without calling the
// host.
std::string ToolKit::GetAppName(JNIEnv* env, jobject context) {
  return vandrel::ContextText(env, kAppName, context);
}

std::string ToolKit::GetVersionName(JNIEnv* env, jobject context) {
  return vandrel::ContextText(env, kVersionName, context);
}

// The host hands the version code over as a string, so no number is converted here.
std::string ToolKit::GetVersionCode(JNIEnv* env, jobject context) {
  return vandrel::ContextText(env, kVersionCode, context);
}

std::string ToolKit::GetServerVersion(JNIEnv* env) { return StaticFieldText(env, kServerVersion); }

std::string ToolKit::GetClientVersion(JNIEnv* env) { return StaticFieldText(env, kClientVersion); }

// Unlike the getters above, this calls an instance method on the context itself, so it makes the
// JNI calls directly and reports each failure on its own. Each failure gives "".
std::string ToolKit::GetPackageName(JNIEnv* env, jobject context) {
  if (env == nullptr) return {};
  // GetObjectClass must not be given a null object, so this has to come first.
  if (context == nullptr) {
    Logger::E(env, kPackageName.missing_line);
    return {};
  }
  vandrel::LocalRef<jclass> context_class(env, env->GetObjectClass(context));
  if (!context_class) {
    // The exception is cleared before logging, because most JNI functions may not be called while
    // one is pending and the logger is handed env.
    vandrel::ClearPendingException(env);
    Logger::E(env, kPackageName.missing_line);
    return {};
  }
  const jmethodID method =
      env->GetMethodID(context_class.get(), kPackageName.name, kPackageName.signature);
  // A failed lookup returns null and leaves a NoSuchMethodError pending, which has to go before
  // the report.
  if (method == nullptr) {
    vandrel::ClearPendingException(env);
    vandrel::ReportHostFailure(env, kPackageName, "not found");
    return {};
  }
  // Built inside the optional that HostText takes; the reference has its owner before the
  // exception check, so the early return below does not leave it behind.
  std::optional<vandrel::LocalRef<jobject>> name(
      std::in_place, env, env->CallObjectMethod(context, method));
  // After a throwing call the result means nothing, so this is checked before name is read. A null
  // returned without an exception goes on to HostText.
  if (vandrel::ClearPendingException(env)) {
    vandrel::ReportHostFailure(env, kPackageName, "threw");
    return {};
  }
  return vandrel::HostText(env, name);
}
