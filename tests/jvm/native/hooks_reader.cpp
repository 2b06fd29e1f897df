// ReaderHooks: ToolKit::ToJsonObject and RequestKit::HandleRequest read on
// the calling thread (a small one, in the tests), their values kept here and
// described later on another thread, so that nothing but the reading runs on
// the thread under test. A value is described as the compact text
// ToolKit::ToJsonString writes of it, then each node's type and offsets in
// order. Errors of the JSON model come back as an IllegalStateException whose
// message starts with the C++ type.
#include <json/json.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "common/request_kit.h"
#include "hooks.h"
#include "hooks_json_errors.h"
#include "host/tool_kit.h"

namespace {

std::mutex& HeldMutex() {
  static std::mutex mutex;
  return mutex;
}

std::map<jlong, Json::Value>& Held() {
  static std::map<jlong, Json::Value> held;
  return held;
}

// Keeps the value (moved, not copied: a copy recurses) and gives its handle.
jlong Hold(Json::Value value) {
  static jlong next = 0;
  const std::lock_guard<std::mutex> lock(HeldMutex());
  const jlong handle = ++next;
  Held()[handle].swap(value);
  return handle;
}

void Throw(JNIEnv* env, const std::string& message) { hooks::ThrowIllegalState(env, message); }

template <typename Body>
jlong Holding(JNIEnv* env, Body body) {
  return hooks::OrIllegalState<jlong>(env, 0, [&] { return Hold(body()); });
}

jlong ReadHeld(JNIEnv* env, jclass, jstring text) {
  const std::string bytes = ToolKit::JString2String(env, text);
  return Holding(env, [&] { return ToolKit::ToJsonObject(bytes); });
}

jlong HandleRequestHeld(JNIEnv* env, jclass, jstring request) {
  return Holding(env, [&] { return RequestKit::HandleRequest(env, request); });
}

// Every node in order, walked with a stack of its own: "<type> <start> <limit>;".
std::string Nodes(const Json::Value& root) {
  std::string nodes;
  std::vector<const Json::Value*> pending{&root};
  while (!pending.empty()) {
    const Json::Value* node = pending.back();
    pending.pop_back();
    nodes += std::to_string(node->type()) + " " + std::to_string(node->getOffsetStart()) + " " +
             std::to_string(node->getOffsetLimit()) + ";";
    std::vector<const Json::Value*> members;
    for (const Json::Value& member : *node) members.push_back(&member);
    pending.insert(pending.end(), members.rbegin(), members.rend());
  }
  return nodes;
}

jstring DescribeHeld(JNIEnv* env, jclass, jlong handle) {
  std::string description;
  try {
    const std::lock_guard<std::mutex> lock(HeldMutex());
    const auto found = Held().find(handle);
    if (found == Held().end()) {
      Throw(env, "no value held under " + std::to_string(handle));
      return nullptr;
    }
    description = ToolKit::ToJsonString(found->second) + "\n" + Nodes(found->second);
  } catch (const Json::RuntimeError& error) {
    Throw(env, std::string("RuntimeError: ") + error.what());
    return nullptr;
  }
  return ToolKit::GetJString(env, description.c_str());
}

// Lets the value go, taken apart without recursion.
void ReleaseHeld(JNIEnv*, jclass, jlong handle) {
  Json::Value value;
  {
    const std::lock_guard<std::mutex> lock(HeldMutex());
    const auto found = Held().find(handle);
    if (found == Held().end()) return;
    value.swap(found->second);
    Held().erase(found);
  }
  ToolKit::DismantleJson(value);
}

const hooks::HookTable kReaderHooks{
    "cn/qbex/vandrel/testhost/ReaderHooks",
    {
        hooks::Row("readHeld", "(Ljava/lang/String;)J", ReadHeld),
        hooks::Row("handleRequestHeld", "(Ljava/lang/String;)J", HandleRequestHeld),
        hooks::Row("describeHeld", "(J)Ljava/lang/String;", DescribeHeld),
        hooks::Row("releaseHeld", "(J)V", ReleaseHeld),
    }};

}  // namespace
