// One place for the host-call dance: find the class (report a missing one
// with its fixed line), find the member, call it, clear and report a pending
// exception, convert the result. The host getters are then rows of data.
#ifndef VANDREL_HOST_HOST_CALL_H
#define VANDREL_HOST_HOST_CALL_H

#include <jni.h>

#include <optional>
#include <string>

#include "host/jni_scoped.h"

namespace vandrel {

// Where the line about a missing host class goes.
enum class MissingClassReport {
  kLogger,     // through Logger::E, the usual road
  kSystemLog,  // straight to the Android system log
};

// A static method or static field of a host support class.
struct HostMember {
  const char* class_path;    // "cn/qbex/support/AppUtils"
  const char* name;          // "getAppName"
  const char* signature;     // JNI signature, or the field's type
  const char* missing_line;  // "AppUtils clz is null"
  MissingClassReport report = MissingClassReport::kLogger;
};

inline constexpr char kContextToString[] = "(Landroid/content/Context;)Ljava/lang/String;";
inline constexpr char kContextToBoolean[] = "(Landroid/content/Context;)Z";
inline constexpr char kJavaStringType[] = "Ljava/lang/String;";

// The host class of a member; on failure the exception is cleared, the
// member's missing line reported, and the result is empty.
LocalRef<jclass> FindHostClass(JNIEnv* env, const HostMember& member);

// Calls a static method returning an object. Empty when the class or method
// is missing or the method threw (each reported, the exception cleared); a
// Java null result is a present, null reference.
std::optional<LocalRef<jobject>> CallStaticObject(JNIEnv* env, const HostMember& member,
                                                  const jvalue* args);
// Calls a static method returning a boolean; empty on failure as above.
std::optional<bool> CallStaticBoolean(JNIEnv* env, const HostMember& member, const jvalue* args);
// Reads a static object field; empty on failure as above.
std::optional<LocalRef<jobject>> GetStaticObject(JNIEnv* env, const HostMember& member);

// The UTF-8 text of a host result: "" for a failed call or a null string.
std::string HostText(JNIEnv* env, const std::optional<LocalRef<jobject>>& result);

// Reports a failure of a present class's member ("AppUtils.getAppName not
// found", "... threw") the way the member reports a missing class.
void ReportHostFailure(JNIEnv* env, const HostMember& member, const char* what);

}  // namespace vandrel

#endif  // VANDREL_HOST_HOST_CALL_H
