// The one road for every Java call the library makes: find the class (report
// a missing one), find the member (report a missing one), call it or read it,
// clear and report a pending exception, hand back an owner. What is reported
// where is part of the member's row, so every host member, the logger's
// methods and the platform's own are each one row of data.
#ifndef VANDREL_JNISUPPORT_JAVA_CALL_H
#define VANDREL_JNISUPPORT_JAVA_CALL_H

#include <jni.h>

#include <optional>

#include "jnisupport/jni_scoped.h"

namespace vandrel {

// Where a line about a failed call goes (the host's logger, the system log);
// a null one drops the line. Reporting allocates nothing here, so the
// logger's own calls can report from code that must not throw.
using ReportLine = void (*)(JNIEnv* env, const char* line);

enum class MemberKind {
  kStaticMethod,
  kInstanceMethod,  // of the receiver's own class; class_path only names it in reports
  kConstructor,     // name "<init>"
  kStaticField,     // signature is the field's type
};

struct JavaMember {
  MemberKind kind;
  const char* class_path;     // "cn/qbex/support/AppUtils"
  const char* name;           // "getAppName"
  const char* signature;      // "(Landroid/content/Context;)Ljava/lang/String;"
  const char* missing_line;   // "AppUtils clz is null": the class (or receiver) is missing
  ReportLine report_missing;  // where missing_line goes
  ReportLine report_failure;  // where "AppUtils.getAppName not found" and "... threw" go
};

inline constexpr char kContextToString[] = "(Landroid/content/Context;)Ljava/lang/String;";
inline constexpr char kContextToBoolean[] = "(Landroid/content/Context;)Z";
inline constexpr char kJavaStringType[] = "Ljava/lang/String;";

// Each call below is empty (or false) when the class, receiver or member is
// missing or the call threw; each of those is reported by the member's row
// and leaves no exception pending. A Java null result is a present, null
// reference. `receiver` is read only by instance methods, `args` by methods
// and constructors.
std::optional<LocalRef<jobject>> CallObject(JNIEnv* env, const JavaMember& member, jobject receiver,
                                            const jvalue* args);
std::optional<bool> CallBoolean(JNIEnv* env, const JavaMember& member, jobject receiver,
                                const jvalue* args);
bool CallVoid(JNIEnv* env, const JavaMember& member, jobject receiver, const jvalue* args);
std::optional<LocalRef<jobject>> NewObject(JNIEnv* env, const JavaMember& member,
                                           const jvalue* args);
std::optional<LocalRef<jobject>> ReadObjectField(JNIEnv* env, const JavaMember& member);

// Reports "<Class>.<name> <what>" through the member's failure road, for
// callers that refuse a call themselves ("context is null").
void ReportMemberFailure(JNIEnv* env, const JavaMember& member, const char* what);

}  // namespace vandrel

#endif  // VANDREL_JNISUPPORT_JAVA_CALL_H
