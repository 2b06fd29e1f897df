// How a hook that calls the library's JSON interface shows its errors to
// Java: an IllegalStateException whose message is the error's kind and text
// ("RuntimeError: Exceeded stackLimit in readValue()."), which the JVM tests
// compare with what the natives log.
#ifndef VANDREL_TESTS_JVM_HOOKS_JSON_ERRORS_H
#define VANDREL_TESTS_JVM_HOOKS_JSON_ERRORS_H

#include <jni.h>
#include <json/json.h>

#include <string>

namespace hooks {

inline void ThrowIllegalState(JNIEnv* env, const std::string& message) {
  jclass failure = env->FindClass("java/lang/IllegalStateException");
  if (failure != nullptr) env->ThrowNew(failure, message.c_str());
}

// What `body` gives, or `failed` with the exception pending when it threw an
// error of the JSON model.
template <typename Result, typename Body>
Result OrIllegalState(JNIEnv* env, Result failed, Body body) {
  std::string message;
  try {
    return body();
  } catch (const Json::LogicError& error) {
    message = std::string("LogicError: ") + error.what();
  } catch (const Json::RuntimeError& error) {
    message = std::string("RuntimeError: ") + error.what();
  }
  ThrowIllegalState(env, message);
  return failed;
}

}  // namespace hooks

#endif  // VANDREL_TESTS_JVM_HOOKS_JSON_ERRORS_H
