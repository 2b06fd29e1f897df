#include "host/host_call.h"

#include <utility>
#include <vector>

#include "jnisupport/java_text.h"
#include "jnisupport/jni_scoped.h"
#include "log/logger.h"

namespace vandrel {
namespace {

jvalue Object(jobject object) {
  jvalue value{};
  value.l = object;
  return value;
}

// The Java arguments of one call: the context, then a new string per text.
// The strings are deleted when the arguments go.
class ContextArgs {
 public:
  ContextArgs(JNIEnv* env, jobject context, std::initializer_list<const char*> texts) {
    strings_.reserve(texts.size());
    values_.reserve(texts.size() + 1);
    values_.push_back(Object(context));
    for (const char* text : texts) {
      strings_.push_back(NewJavaString(env, text));
      if (!strings_.back()) {
        complete_ = false;
        return;
      }
      values_.push_back(Object(strings_.back().get()));
    }
  }

  // False when a string could not be made (the JVM is out of memory).
  bool complete() const { return complete_; }
  const jvalue* get() const { return values_.data(); }

 private:
  std::vector<LocalRef<jstring>> strings_;
  std::vector<jvalue> values_;
  bool complete_ = true;
};

// Runs `call` with the arguments, or reports why it cannot and gives `{}`.
template <typename Call>
auto WithContext(JNIEnv* env, const JavaMember& member, jobject context,
                 std::initializer_list<const char*> texts, Call call) -> decltype(call(nullptr)) {
  if (env == nullptr) return {};
  if (context == nullptr) {
    ReportMemberFailure(env, member, "context is null");
    return {};
  }
  const ContextArgs args(env, context, texts);
  if (!args.complete()) {
    ReportMemberFailure(env, member, "arguments not made");
    return {};
  }
  return call(args.get());
}

}  // namespace

void ReportToLogger(JNIEnv* env, const char* line) { Logger::E(env, line); }

std::string HostText(JNIEnv* env, const JavaMember& member,
                     const std::optional<LocalRef<jobject>>& result) {
  if (!result || !*result) return {};
  std::optional<std::string> text = JavaStringUtf8(env, static_cast<jstring>(result->get()));
  if (!text) {
    ReportMemberFailure(env, member, "result not converted");
    return {};
  }
  return std::move(*text);
}

std::string ContextText(JNIEnv* env, const JavaMember& member, jobject context,
                        std::initializer_list<const char*> texts) {
  return WithContext(env, member, context, texts, [&](const jvalue* args) {
    return HostText(env, member, CallObject(env, member, nullptr, args));
  });
}

std::optional<bool> ContextBoolean(JNIEnv* env, const JavaMember& member, jobject context,
                                   std::initializer_list<const char*> texts) {
  return WithContext(env, member, context, texts,
                     [&](const jvalue* args) { return CallBoolean(env, member, nullptr, args); });
}

}  // namespace vandrel
