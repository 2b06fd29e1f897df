#include "common/request_kit.h"

#include <new>
#include <string>

#include "common/comm_map.h"
#include "common/heap_text.h"
#include "common/key_text.h"
#include "common/request_json.h"
#include "crypto/aes_utils.h"
#include "host/tool_kit.h"
#include "jnisupport/jni_scoped.h"
#include "jsontext/json_tree.h"

namespace {

constexpr char kPayload[] = "p";

// The jsoncpp path: the request read leniently, with "common" set to a copy
// of the map. Throws Json::LogicError for a top level that cannot take it.
Json::Value WithCommon(const std::string& request) {
  Json::Value value = ToolKit::ToJsonObject(request);
  vandrel::DismantleOnExit on_failure(value);
  // Throws unless null or an object; a "common" the request had goes whole.
  vandrel::ReplaceJson(value["common"], CommMap::GetInstance()->Snapshot());
  on_failure.Dismiss();  // the caller's from here
  return value;
}

}  // namespace

Json::Value RequestKit::HandleRequest(JNIEnv* env, jstring request) {
  return WithCommon(ToolKit::JString2String(env, request));
}

std::string RequestKit::EncryptRequest2(JNIEnv* env, jobject, jstring key, jstring request) {
  if (env == nullptr) return {};
  const vandrel::KeyText key_text(env, key);
  if (!key_text.usable()) return {};
  const std::string text = ToolKit::JString2String(env, request);
  std::string json;
  if (vandrel::WriteRequestJson(text, &json) == vandrel::RequestJson::kNotAnObject) {
    WithCommon(text);  // throws the JSON model's own Json::LogicError, as HandleRequest does
    throw Json::LogicError("request is not a JSON object");  // not reached
  }
  const vandrel::HeapText sealed(AesUtils::Encrypt(json.c_str(), key_text.bytes()));
  if (!sealed) throw std::bad_alloc();  // not an envelope with an empty payload
  Json::Value envelope(Json::objectValue);
  envelope[kPayload] = sealed.get();
  return ToolKit::ToJsonString(envelope);
}

std::string RequestKit::DecryptResponse2(JNIEnv* env, jobject, jstring key, jstring response) {
  if (env == nullptr) return {};
  const vandrel::KeyText key_text(env, key);
  if (!key_text.usable()) return {};
  const vandrel::UtfChars response_bytes(env, response);
  if (response != nullptr && !response_bytes) throw std::bad_alloc();  // the JVM's memory
  Json::Value envelope = ToolKit::ToJsonObject(response_bytes.c_str());
  const vandrel::DismantleOnExit dismantle(envelope);
  const Json::Value* payload =
      envelope.isObject() ? envelope.find(kPayload, kPayload + 1) : nullptr;
  if (payload == nullptr || !payload->isString()) {
    throw Json::LogicError("response envelope has no string member \"p\"");
  }
  const vandrel::HeapText plain(AesUtils::Decrypt(payload->asCString(), key_text.bytes()));
  if (!plain) throw std::bad_alloc();
  return std::string(plain.get());
}
