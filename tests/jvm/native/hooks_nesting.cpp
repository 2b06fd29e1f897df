// NestingHooks: deep JSON through ToolKit as native callers use it, and deep
// values that native code puts in the common map. Every value a hook owns
// goes through ToolKit::DismantleJson, so the hooks themselves never need
// stack per level. Errors of the JSON model come back as an
// IllegalStateException whose message starts with the C++ type.
#include <json/json.h>
#include <pthread.h>

#include <cstddef>
#include <mutex>
#include <string>
#include <utility>

#include "common/comm_map.h"
#include "hooks.h"
#include "hooks_json_errors.h"
#include "host/tool_kit.h"

namespace {

// Owns a value and dismantles it when it goes.
class Dismantled {
 public:
  Dismantled() = default;
  explicit Dismantled(Json::Value value) : value_(std::move(value)) {}
  ~Dismantled() { ToolKit::DismantleJson(value_); }
  Dismantled(const Dismantled&) = delete;
  Dismantled& operator=(const Dismantled&) = delete;
  Json::Value& get() { return value_; }

 private:
  Json::Value value_;
};

template <typename Body>
jstring Returning(JNIEnv* env, Body body) {
  return hooks::OrIllegalState<jstring>(env, nullptr,
                                        [&] { return ToolKit::GetJString(env, body().c_str()); });
}

// `depth` containers built from the inside out: "arrays", "objects", or
// "mixed" (an array outside, then objects and arrays by turns); each object
// holds its level under "a", the innermost container is empty.
Json::Value Nested(const std::string& shape, jint depth) {
  Json::Value value;
  for (jint i = depth; i-- > 0;) {
    const bool object = shape == "objects" || (shape == "mixed" && i % 2 == 1);
    Json::Value outer(object ? Json::objectValue : Json::arrayValue);
    if (i + 1 < depth) {
      Json::Value& slot = object ? outer["a"] : outer[0];
      slot.swap(value);
    }
    value.swap(outer);
  }
  return value;
}

// ToolKit::ToJsonString(ToolKit::ToJsonObject(text)).
jstring ReadAndWrite(JNIEnv* env, jclass, jstring text) {
  const std::string bytes = ToolKit::JString2String(env, text);
  return Returning(env, [&] {
    Dismantled value(ToolKit::ToJsonObject(bytes));
    return ToolKit::ToJsonString(value.get());
  });
}

// ToolKit::ToJsonString of a value built in code, deeper than any text the
// reader takes if asked.
jstring WriteNested(JNIEnv* env, jclass, jstring shape, jint depth) {
  const std::string kind = ToolKit::JString2String(env, shape);
  return Returning(env, [&] {
    Dismantled value(Nested(kind, depth));
    return ToolKit::ToJsonString(value.get());
  });
}

// Sets a member of the common map to a value nested `depth` levels.
void NestInMap(JNIEnv* env, jclass, jstring key, jstring shape, jint depth) {
  const std::string name = ToolKit::JString2String(env, key);
  Dismantled value(Nested(ToolKit::JString2String(env, shape), depth));
  CommMap& map = *CommMap::GetInstance();
  const std::lock_guard<std::mutex> lock(CommMap::Mutex());
  map[name].swap(value.get());  // what was there goes with `value`
}

void DropFromMap(JNIEnv* env, jclass, jstring key) {
  const std::string name = ToolKit::JString2String(env, key);
  CommMap& map = *CommMap::GetInstance();
  const std::lock_guard<std::mutex> lock(CommMap::Mutex());
  if (!map.isObject()) return;
  ToolKit::DismantleJson(map[name]);
  map.removeMember(name);
}

// The calling thread's stack size as pthread_getattr_np reports it; 0 when
// it cannot tell.
jlong StackSize(JNIEnv*, jclass) {
  pthread_attr_t attributes;
  if (pthread_getattr_np(pthread_self(), &attributes) != 0) return 0;
  void* low = nullptr;
  std::size_t size = 0;
  if (pthread_attr_getstack(&attributes, &low, &size) != 0) size = 0;
  pthread_attr_destroy(&attributes);
  return static_cast<jlong>(size);
}

const hooks::HookTable kNestingHooks{
    "cn/qbex/vandrel/testhost/NestingHooks",
    {
        hooks::Row("readAndWrite", "(Ljava/lang/String;)Ljava/lang/String;", ReadAndWrite),
        hooks::Row("writeNested", "(Ljava/lang/String;I)Ljava/lang/String;", WriteNested),
        hooks::Row("nestInMap", "(Ljava/lang/String;Ljava/lang/String;I)V", NestInMap),
        hooks::Row("dropFromMap", "(Ljava/lang/String;)V", DropFromMap),
        hooks::Row("stackSize", "()J", StackSize),
    }};

}  // namespace
