// ToolKit: the application's and the SDK's attributes (name, package and
// versions), one host member a getter.
#include <jni.h>

#include <string>

#include "host/host_call.h"
#include "host/tool_kit.h"

namespace {

using vandrel::HostField;
using vandrel::HostMember;
using vandrel::HostMethod;
using vandrel::kContextToString;
using vandrel::kJavaStringType;
using vandrel::MemberKind;

// Slash-separated, as FindClass expects; the part after the last slash is what failure lines
// print, as in "AppUtils.getAppName threw".
constexpr char kAppUtils[] = "cn/qbex/support/AppUtils";
constexpr char kAppUtilsMissing[] = "AppUtils clz is null";
constexpr char kVersion[] = "cn/qbex/vandrel/Version";
constexpr char kVersionMissing[] = "Version clz is null";

// Members are looked up by these strings at run time, so a Java-side rename still compiles here
// and shows up as a "not found" report.
constexpr auto kAppName = HostMethod(kAppUtils, "getAppName", kContextToString, kAppUtilsMissing);
constexpr auto kVersionName =
    HostMethod(kAppUtils, "getVersionName", kContextToString, kAppUtilsMissing);
constexpr auto kVersionCode =
    HostMethod(kAppUtils, "getVersionCodeStr", kContextToString, kAppUtilsMissing);
// Read with GetStaticFieldID, so the Java field has to be static and of type String.
constexpr auto kServerVersion =
    HostField(kVersion, "SERVER_VERSION", kJavaStringType, kVersionMissing);
constexpr auto kClientVersion =
    HostField(kVersion, "VERSION_NAME", kJavaStringType, kVersionMissing);
// Context.getPackageName of the context's own class; a null context is
// reported as its missing class.
constexpr auto kPackageName =
    HostMember(MemberKind::kInstanceMethod, "android/content/Context", "getPackageName",
               "()Ljava/lang/String;", "Context clz is null");

// ReadObjectField comes back empty when the class or field is missing, and HostText turns either
// outcome into the returned text. The null check comes first because the lookup calls through env
// at once.
std::string FieldText(JNIEnv* env, const vandrel::JavaMember& field) {
  if (env == nullptr) return {};
  return vandrel::HostText(env, field, vandrel::ReadObjectField(env, field));
}

}  // namespace

std::string ToolKit::GetAppName(JNIEnv* env, jobject context) {
  return vandrel::ContextText(env, kAppName, context);
}

std::string ToolKit::GetVersionName(JNIEnv* env, jobject context) {
  return vandrel::ContextText(env, kVersionName, context);
}

std::string ToolKit::GetVersionCode(JNIEnv* env, jobject context) {
  return vandrel::ContextText(env, kVersionCode, context);
}

std::string ToolKit::GetServerVersion(JNIEnv* env) { return FieldText(env, kServerVersion); }

std::string ToolKit::GetClientVersion(JNIEnv* env) { return FieldText(env, kClientVersion); }

std::string ToolKit::GetPackageName(JNIEnv* env, jobject context) {
  // CallObject dereferences env unchecked, so null has to stop here.
  if (env == nullptr) return {};
  // The context is the receiver, not an argument, hence the null argument list. A null context
  // makes no Java call: FindOwner reports the missing line and the result is empty.
  return vandrel::HostText(env, kPackageName,
                           vandrel::CallObject(env, kPackageName, context, nullptr));
}
