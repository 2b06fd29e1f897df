#include "host/host_call.h"

#include <android/log.h>

#include <cstring>

#include "host/tool_kit.h"
#include "log/log_tag.h"
#include "log/logger.h"

namespace vandrel {
namespace {

void Report(JNIEnv* env, const HostMember& member, const std::string& line) {
  if (member.report == MissingClassReport::kSystemLog) {
    __android_log_print(ANDROID_LOG_ERROR, kLogTag, "%s", line.c_str());
  } else {
    Logger::E(env, line);
  }
}

// "cn/qbex/support/AppUtils" -> "AppUtils"
const char* ShortName(const char* class_path) {
  const char* slash = std::strrchr(class_path, '/');
  return slash != nullptr ? slash + 1 : class_path;
}

// A present class's member; reported and empty when it is missing.
template <typename Id, typename Lookup>
Id FindMember(JNIEnv* env, const HostMember& member, Lookup lookup) {
  const Id id = lookup();
  if (id == nullptr) {
    ClearPendingException(env);
    ReportHostFailure(env, member, "not found");
  }
  return id;
}

bool Threw(JNIEnv* env, const HostMember& member) {
  if (!ClearPendingException(env)) return false;
  ReportHostFailure(env, member, "threw");
  return true;
}

}  // namespace

void ReportHostFailure(JNIEnv* env, const HostMember& member, const char* what) {
  Report(env, member, std::string(ShortName(member.class_path)) + "." + member.name + " " + what);
}

LocalRef<jclass> FindHostClass(JNIEnv* env, const HostMember& member) {
  LocalRef<jclass> found(env, env->FindClass(member.class_path));
  if (!found) {
    ClearPendingException(env);
    Report(env, member, member.missing_line);
  }
  return found;
}

std::optional<LocalRef<jobject>> CallStaticObject(JNIEnv* env, const HostMember& member,
                                                  const jvalue* args) {
  LocalRef<jclass> host = FindHostClass(env, member);
  if (!host) return std::nullopt;
  const jmethodID method = FindMember<jmethodID>(env, member, [&] {
    return env->GetStaticMethodID(host.get(), member.name, member.signature);
  });
  if (method == nullptr) return std::nullopt;
  LocalRef<jobject> result(env, env->CallStaticObjectMethodA(host.get(), method, args));
  if (Threw(env, member)) return std::nullopt;
  return result;
}

std::optional<bool> CallStaticBoolean(JNIEnv* env, const HostMember& member, const jvalue* args) {
  LocalRef<jclass> host = FindHostClass(env, member);
  if (!host) return std::nullopt;
  const jmethodID method = FindMember<jmethodID>(env, member, [&] {
    return env->GetStaticMethodID(host.get(), member.name, member.signature);
  });
  if (method == nullptr) return std::nullopt;
  const jboolean result = env->CallStaticBooleanMethodA(host.get(), method, args);
  if (Threw(env, member)) return std::nullopt;
  return result == 1;  // only 1 counts as true
}

std::optional<LocalRef<jobject>> GetStaticObject(JNIEnv* env, const HostMember& member) {
  LocalRef<jclass> host = FindHostClass(env, member);
  if (!host) return std::nullopt;
  const jfieldID field = FindMember<jfieldID>(env, member, [&] {
    return env->GetStaticFieldID(host.get(), member.name, member.signature);
  });
  if (field == nullptr) return std::nullopt;
  LocalRef<jobject> result(env, env->GetStaticObjectField(host.get(), field));
  if (Threw(env, member)) return std::nullopt;
  return result;
}

std::string HostText(JNIEnv* env, const std::optional<LocalRef<jobject>>& result) {
  if (!result || !*result) return {};
  return ToolKit::JString2String(env, static_cast<jstring>(result->get()));
}

}  // namespace vandrel
