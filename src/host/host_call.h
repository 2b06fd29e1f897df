// Calls of the host SDK's Java support classes: the rows of the host getters
// and the few shapes of call they make. Every failure is reported through
// the host's logger (a missing class with its fixed line, a missing member
// or a throwing one as "AppUtils.getAppName not found" / "... threw") and
// gives the getter's fallback.
#ifndef VANDREL_HOST_HOST_CALL_H
#define VANDREL_HOST_HOST_CALL_H

#include <jni.h>

#include <initializer_list>
#include <optional>
#include <string>

#include "jnisupport/java_call.h"

namespace vandrel {

// Logger::E, as a ReportLine.
void ReportToLogger(JNIEnv* env, const char* line);

// Members of host support classes, reported through the logger.
constexpr JavaMember HostMember(MemberKind kind, const char* class_path, const char* name,
                                const char* signature, const char* missing_line) {
  return {kind, class_path, name, signature, missing_line, ReportToLogger, ReportToLogger};
}
constexpr JavaMember HostMethod(const char* class_path, const char* name, const char* signature,
                                const char* missing_line) {
  return HostMember(MemberKind::kStaticMethod, class_path, name, signature, missing_line);
}
constexpr JavaMember HostField(const char* class_path, const char* name, const char* type,
                               const char* missing_line) {
  return HostMember(MemberKind::kStaticField, class_path, name, type, missing_line);
}

// The UTF-8 text of a member's result: "" for a failed call or a null
// string. A text that cannot be made (out of memory) is reported
// ("AppUtils.getAppName result not converted") and gives "" as well.
std::string HostText(JNIEnv* env, const JavaMember& member,
                     const std::optional<LocalRef<jobject>>& result);

// member(context, texts...) for a static method returning a Java string: its
// text, "" for a null result or any failure. A null context is reported
// ("AppUtils.getAppName context is null") and the host is not called: its
// methods take the context for granted.
std::string ContextText(JNIEnv* env, const JavaMember& member, jobject context,
                        std::initializer_list<const char*> texts = {});

// The same for a method returning a boolean; empty on any failure, so the
// caller picks its own fallback.
std::optional<bool> ContextBoolean(JNIEnv* env, const JavaMember& member, jobject context,
                                   std::initializer_list<const char*> texts = {});

}  // namespace vandrel

#endif  // VANDREL_HOST_HOST_CALL_H
