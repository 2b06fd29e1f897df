// RequestHooks: the request kit as native callers use it. Errors of the JSON
// model come back to Java as an IllegalStateException whose message starts
// with the C++ type ("LogicError: ...", "RuntimeError: ...").
#include <json/json.h>

#include <string>

#include "common/request_kit.h"
#include "hooks.h"
#include "hooks_json_errors.h"
#include "host/tool_kit.h"

namespace {

// Runs `body`, turning an error of the JSON model into a Java exception.
template <typename Body>
jstring Returning(JNIEnv* env, Body body) {
  return hooks::OrIllegalState<jstring>(env, nullptr,
                                        [&] { return ToolKit::GetJString(env, body().c_str()); });
}

jstring HandleRequest(JNIEnv* env, jclass, jstring request) {
  return Returning(env, [&] {
    // The value is the caller's: a deep one is dismantled rather than
    // destroyed, which would recurse once per level on this thread.
    Json::Value value = RequestKit::HandleRequest(env, request);
    std::string text;
    try {
      text = ToolKit::ToJsonString(value);
    } catch (...) {
      ToolKit::DismantleJson(value);
      throw;
    }
    ToolKit::DismantleJson(value);
    return text;
  });
}

jstring EncryptRequest2(JNIEnv* env, jclass, jobject context, jstring key, jstring request) {
  return Returning(env, [&] { return RequestKit::EncryptRequest2(env, context, key, request); });
}

jstring DecryptResponse2(JNIEnv* env, jclass, jobject context, jstring key, jstring response) {
  return Returning(env, [&] { return RequestKit::DecryptResponse2(env, context, key, response); });
}

// DecryptResponse2 through an environment that counts the modified UTF-8
// texts taken and given back, and forwards them to the real one, with the
// calls that borrow nothing (the key's first characters are copied out).
// Nothing else is in its table: any other JNI call would crash the test.
thread_local JNIEnv* real_env = nullptr;
thread_local int taken = 0;
thread_local int released = 0;

const char* JNICALL CountedGet(JNIEnv*, jstring text, jboolean* copy) {
  const char* chars = real_env->GetStringUTFChars(text, copy);
  if (chars != nullptr) ++taken;
  return chars;
}

void JNICALL CountedRelease(JNIEnv*, jstring text, const char* chars) {
  ++released;
  real_env->ReleaseStringUTFChars(text, chars);
}

jsize JNICALL ForwardGetStringLength(JNIEnv*, jstring text) {
  return real_env->GetStringLength(text);
}
void JNICALL ForwardGetStringRegion(JNIEnv*, jstring text, jsize start, jsize length, jchar* out) {
  real_env->GetStringRegion(text, start, length, out);
}
jboolean JNICALL ForwardExceptionCheck(JNIEnv*) { return real_env->ExceptionCheck(); }
void JNICALL ForwardExceptionClear(JNIEnv*) { real_env->ExceptionClear(); }

// "<taken> <released> <outcome>", the outcome being "ok" or the error's type.
jstring CountedDecryptResponse2(JNIEnv* env, jclass, jstring key, jstring response) {
  JNINativeInterface_ table{};
  table.GetStringUTFChars = CountedGet;
  table.ReleaseStringUTFChars = CountedRelease;
  table.GetStringLength = ForwardGetStringLength;
  table.GetStringRegion = ForwardGetStringRegion;
  table.ExceptionCheck = ForwardExceptionCheck;
  table.ExceptionClear = ForwardExceptionClear;
  JNIEnv counting{};
  counting.functions = &table;
  real_env = env;
  taken = 0;
  released = 0;
  std::string outcome = "ok";
  try {
    RequestKit::DecryptResponse2(&counting, nullptr, key, response);
  } catch (const Json::LogicError&) {
    outcome = "LogicError";
  } catch (const Json::RuntimeError&) {
    outcome = "RuntimeError";
  }
  const std::string report = std::to_string(taken) + " " + std::to_string(released) + " " + outcome;
  return ToolKit::GetJString(env, report.c_str());
}

constexpr char kJob[] =
    "(Landroid/content/Context;Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;";

const hooks::HookTable kRequestHooks{
    "cn/qbex/vandrel/testhost/RequestHooks",
    {
        hooks::Row("handleRequest", "(Ljava/lang/String;)Ljava/lang/String;", HandleRequest),
        hooks::Row("encryptRequest2", kJob, EncryptRequest2),
        hooks::Row("decryptResponse2", kJob, DecryptResponse2),
        hooks::Row("countedDecryptResponse2",
                   "(Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;",
                   CountedDecryptResponse2),
    }};

}  // namespace
