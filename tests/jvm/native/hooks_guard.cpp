// GuardHooks: a native body that fails in C++, run inside the native guard.
#include <json/json.h>

#include <new>
#include <string>

#include "hooks.h"
#include "host/tool_kit.h"
#include "jni/native_guard.h"

namespace {

jstring Fail(JNIEnv* env, jclass, jstring kind) {
  const std::string what = ToolKit::JString2String(env, kind);
  return vandrel::Guarded(
      env, "fail",
      [&]() -> jstring {
        if (what == "bad_alloc") throw std::bad_alloc();
        if (what == "logic") {
          const Json::Value number(1);
          return ToolKit::GetJString(env, number["key"].asCString());  // not an object
        }
        if (what == "deep") {
          const std::string text(5000, '[');
          return ToolKit::GetJString(env,
                                     ToolKit::ToJsonString(ToolKit::ToJsonObject(text)).c_str());
        }
        if (what == "unknown") throw 42;
        return ToolKit::GetJString(env, "ok");
      },
      [&] { return ToolKit::GetJString(env, ""); });
}

const hooks::HookTable kGuardHooks{
    "cn/qbex/vandrel/testhost/GuardHooks",
    {
        hooks::Row("fail", "(Ljava/lang/String;)Ljava/lang/String;", Fail),
    }};

}  // namespace
