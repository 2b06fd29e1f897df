// HostHooks: the application, device and configuration readers as native
// callers use them.
#include <string>

#include "hooks.h"
#include "host/params_kit.h"
#include "host/tool_kit.h"

namespace {

jstring Text(JNIEnv* env, const std::string& text) {
  return ToolKit::GetJString(env, text.c_str());
}

// The handlers are static natives: the JVM passes the class as the second argument, unused here,
// and the Java-side arguments follow it. The Context is handed on as the caller gave it, with no
// null check at this level.
jstring AppName(JNIEnv* env, jclass, jobject context) {
  return Text(env, ToolKit::GetAppName(env, context));
}
jstring PackageName(JNIEnv* env, jclass, jobject context) {
  return Text(env, ToolKit::GetPackageName(env, context));
}
jstring ServerVersion(JNIEnv* env, jclass) { return Text(env, ToolKit::GetServerVersion(env)); }
jstring ClientVersion(JNIEnv* env, jclass) { return Text(env, ToolKit::GetClientVersion(env)); }
jstring VersionName(JNIEnv* env, jclass, jobject context) {
  return Text(env, ToolKit::GetVersionName(env, context));
}
jstring VersionCode(JNIEnv* env, jclass, jobject context) {
  return Text(env, ToolKit::GetVersionCode(env, context));
}
jstring AndroidDeviceId(JNIEnv* env, jclass, jobject context) {
  return Text(env, ToolKit::GetAndroidDeviceId(env, context));
}
// The reader's number goes back as it is, not as text, so this row's descriptor ends in I.
jint NetworkType(JNIEnv* env, jclass, jobject context) {
  return ToolKit::GetNetworkType(env, context);
}
// The C++ bool is turned into the JNI constants explicitly, as in DebugModel.
jboolean IsEmulator(JNIEnv* env, jclass, jobject context) {
  return ToolKit::IsEmulator(env, context) ? JNI_TRUE : JNI_FALSE;
}
// The device readers from here to Brand take no JNIEnv; `env` serves only to build the returned
// string.
jstring SoftwareVersion(JNIEnv* env, jclass) {
  return Text(env, ToolKit::GetDeviceSoftwareVersion());
}
jstring Model(JNIEnv* env, jclass) { return Text(env, ToolKit::GetDeviceModel()); }
jstring Manufacturer(JNIEnv* env, jclass) { return Text(env, ToolKit::GetDeviceManufacturer()); }
jstring Brand(JNIEnv* env, jclass) { return Text(env, ToolKit::GetMobileBrand()); }

// The key is copied into a std::string first, so ParamsKit works on C++ text and not on the Java
// reference.
jstring Value4Properties(JNIEnv* env, jclass, jobject context, jstring key) {
  return Text(env, ParamsKit::GetValue4Properties(env, context, ToolKit::JString2String(env, key)));
}
jstring GcpCode(JNIEnv* env, jclass, jobject context) {
  return Text(env, ParamsKit::GetGcpCode(env, context));
}
jstring GameCode(JNIEnv* env, jclass, jobject context) {
  return Text(env, ParamsKit::GetGameCode(env, context));
}
jboolean DebugModel(JNIEnv* env, jclass, jobject context) {
  return ParamsKit::GetDebugModel(env, context) ? JNI_TRUE : JNI_FALSE;
}

// Arguments stand in the parentheses and the result after them; the implicit JNIEnv and jclass are
// left out. Row keeps only the pointer, so these arrays need static storage to be still there when
// JNI_OnLoad reads them.
constexpr char kContextToString[] = "(Landroid/content/Context;)Ljava/lang/String;";
constexpr char kToString[] = "()Ljava/lang/String;";

// Row casts each handler to void*, so the compiler cannot check it against its descriptor: change
// a handler's parameters or result together with its row and the Java declaration. The first
// string is the Java name and may differ from the C++ one, as with "deviceModel" and Model.
const hooks::HookTable kHostHooks{
    "cn/qbex/vandrel/testhost/HostHooks",
    {
        hooks::Row("appName", kContextToString, AppName),
        hooks::Row("packageName", kContextToString, PackageName),
        hooks::Row("serverVersion", kToString, ServerVersion),
        hooks::Row("clientVersion", kToString, ClientVersion),
        hooks::Row("versionName", kContextToString, VersionName),
        hooks::Row("versionCode", kContextToString, VersionCode),
        hooks::Row("androidDeviceId", kContextToString, AndroidDeviceId),
        hooks::Row("networkType", "(Landroid/content/Context;)I", NetworkType),
        hooks::Row("isEmulator", "(Landroid/content/Context;)Z", IsEmulator),
        hooks::Row("deviceSoftwareVersion", kToString, SoftwareVersion),
        hooks::Row("deviceModel", kToString, Model),
        hooks::Row("deviceManufacturer", kToString, Manufacturer),
        hooks::Row("mobileBrand", kToString, Brand),
        hooks::Row("value4Properties",
                   "(Landroid/content/Context;Ljava/lang/String;)Ljava/lang/String;",
                   Value4Properties),
        hooks::Row("gcpCode", kContextToString, GcpCode),
        hooks::Row("gameCode", kContextToString, GameCode),
        hooks::Row("debugModel", "(Landroid/content/Context;)Z", DebugModel),
    }};

}  // namespace
