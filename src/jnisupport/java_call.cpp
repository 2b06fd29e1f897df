/*
 * Calls Java methods, constructors and static fields described by a JavaMember, turning each
 * failure into a report line and an empty result. The public calls pass a small lambda to
 * WithMember, which finds the class through FindOwner, looks up the id, runs the lambda and then
 * checks for an exception. No pending exception is left behind by a failed step. Nothing is
 * cached, so each call repeats the lookup, and env must not be null.
 */
#include "jnisupport/java_call.h"

#include <cstdio>
#include <cstring>
#include <type_traits>

namespace vandrel {
namespace {

void Report(ReportLine report, JNIEnv* env, const char* line) {
  if (report != nullptr) report(env, line);
}

// "cn/qbex/support/AppUtils" -> "AppUtils"
const char* ShortName(const char* class_path) {
  // A path without a slash comes back whole.
  const char* slash = std::strrchr(class_path, '/');
  return slash != nullptr ? slash + 1 : class_path;
}

// The class a member belongs to: named by its path, or, for an instance
// method, the receiver's own. Empty (and reported) when it is missing.
LocalRef<jclass> FindOwner(JNIEnv* env, const JavaMember& member, jobject receiver) {
  // GetObjectClass must not be given null, so a missing receiver is reported as a missing class
  // before any JNI call.
  if (member.kind == MemberKind::kInstanceMethod && receiver == nullptr) {
    Report(member.report_missing, env, member.missing_line);
    return LocalRef<jclass>(env, nullptr);
  }
  // For an instance method class_path is not looked up; it only names the class in failure lines.
  LocalRef<jclass> owner(env, member.kind == MemberKind::kInstanceMethod
                                  ? env->GetObjectClass(receiver)
                                  : env->FindClass(member.class_path));
  if (!owner) {
    // Cleared before reporting, since the reporter is handed env and most JNI calls are not
    // allowed while an exception is pending.
    ClearPendingException(env);
    Report(member.report_missing, env, member.missing_line);
  }
  return owner;
}

// Runs `use(owner, id)` on the member's class and id, reporting a missing
// class or member and an exception the use left; empty on any of them.
template <typename Id, typename Use>
auto WithMember(JNIEnv* env, const JavaMember& member, jobject receiver, Use use)
    -> std::optional<decltype(use(jclass{}, Id{}))> {
  const LocalRef<jclass> owner = FindOwner(env, member, receiver);
  if (!owner) return std::nullopt;
  Id id = nullptr;
  if constexpr (std::is_same_v<Id, jfieldID>) {
    id = env->GetStaticFieldID(owner.get(), member.name, member.signature);
  } else if (member.kind == MemberKind::kStaticMethod) {
    id = env->GetStaticMethodID(owner.get(), member.name, member.signature);
  } else {
    // Serves instance methods and constructors alike, as JNI looks both up with GetMethodID.
    id = env->GetMethodID(owner.get(), member.name, member.signature);
  }
  if (id == nullptr) {
    ClearPendingException(env);
    ReportMemberFailure(env, member, "not found");
    return std::nullopt;
  }
  auto result = use(owner.get(), id);
  if (ClearPendingException(env)) {
    // The value a throwing call left is meaningless, so it is dropped in favour of the empty
    // optional.
    ReportMemberFailure(env, member, "threw");
    return std::nullopt;
  }
  return result;
}

}  // namespace

void ReportMemberFailure(JNIEnv* env, const JavaMember& member, const char* what) {
  if (member.report_failure == nullptr) return;
  char line[256];  // member names are short; a longer line is cut, not lost
  // snprintf writes at most 255 characters and always terminates the line.
  std::snprintf(line, sizeof line, "%s.%s %s", ShortName(member.class_path), member.name, what);
  member.report_failure(env, line);
}

// An empty optional means the call failed; a Java method that returned null gives a filled
// optional holding an empty reference.
std::optional<LocalRef<jobject>> CallObject(JNIEnv* env, const JavaMember& member, jobject receiver,
                                            const jvalue* args) {
  return WithMember<jmethodID>(env, member, receiver, [&](jclass owner, jmethodID id) {
    return LocalRef<jobject>(env, member.kind == MemberKind::kStaticMethod
                                      ? env->CallStaticObjectMethodA(owner, id, args)
                                      : env->CallObjectMethodA(receiver, id, args));
  });
}

// Empty stays distinct from false, so a caller can choose its own default, as IsEmulator does with
// value_or(true).
std::optional<bool> CallBoolean(JNIEnv* env, const JavaMember& member, jobject receiver,
                                const jvalue* args) {
  return WithMember<jmethodID>(env, member, receiver, [&](jclass owner, jmethodID id) {
    const jboolean result = member.kind == MemberKind::kStaticMethod
                                ? env->CallStaticBooleanMethodA(owner, id, args)
                                : env->CallBooleanMethodA(receiver, id, args);
    return result == JNI_TRUE;  // only 1 counts as true
  });
}

bool CallVoid(JNIEnv* env, const JavaMember& member, jobject receiver, const jvalue* args) {
  return WithMember<jmethodID>(env, member, receiver,
                               [&](jclass owner, jmethodID id) {
                                 if (member.kind == MemberKind::kStaticMethod) {
                                   env->CallStaticVoidMethodA(owner, id, args);
                                 } else {
                                   env->CallVoidMethodA(receiver, id, args);
                                 }
                                 // WithMember wraps the lambda's result in an optional, which
                                 // cannot hold void; the value only marks that the call finished
                                 // without an exception.
                                 return true;
                               })
      .has_value();
}

std::optional<LocalRef<jobject>> NewObject(JNIEnv* env, const JavaMember& member,
                                           const jvalue* args) {
  // There is no receiver yet, so the member's kind must not be kInstanceMethod: FindOwner would
  // report the class as missing.
  return WithMember<jmethodID>(env, member, nullptr, [&](jclass owner, jmethodID id) {
    return LocalRef<jobject>(env, env->NewObjectA(owner, id, args));
  });
}

std::optional<LocalRef<jobject>> ReadObjectField(JNIEnv* env, const JavaMember& member) {
  return WithMember<jfieldID>(env, member, nullptr, [&](jclass owner, jfieldID id) {
    return LocalRef<jobject>(env, env->GetStaticObjectField(owner, id));
  });
}

}  // namespace vandrel
