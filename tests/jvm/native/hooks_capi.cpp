// CapiHooks: the C interface (vandrel.h) reached from Java through the
// test's own natives, so that the JVM suite can hold it to the JNI natives
// byte for byte; and the request road's generated corpus, as bytes.
#include <jni.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "capi/vandrel.h"
#include "hooks.h"
#include "json_corpus.h"

namespace {

// The bytes of a Java byte array (null: none).
std::string Bytes(JNIEnv* env, jbyteArray array) {
  if (array == nullptr) return {};
  std::string bytes(static_cast<size_t>(env->GetArrayLength(array)), '\0');
  env->GetByteArrayRegion(array, 0, static_cast<jsize>(bytes.size()),
                          reinterpret_cast<jbyte*>(bytes.data()));
  return bytes;
}

jbyteArray NewBytes(JNIEnv* env, const char* bytes, size_t size) {
  jbyteArray array = env->NewByteArray(static_cast<jsize>(size));
  if (array != nullptr) {
    env->SetByteArrayRegion(array, 0, static_cast<jsize>(size),
                            reinterpret_cast<const jbyte*>(bytes));
  }
  return array;
}

// A failed call becomes an IllegalStateException carrying the status's name.
jbyteArray ResultOrThrow(JNIEnv* env, int status, char* text, size_t length) {
  const std::unique_ptr<char, decltype(&vandrel_free)> owned(text, &vandrel_free);
  if (status != VANDREL_OK) {
    if (text != nullptr || length != 0) {
      env->ThrowNew(env->FindClass("java/lang/AssertionError"), "a failed call left a result");
      return nullptr;
    }
    env->ThrowNew(env->FindClass("java/lang/IllegalStateException"), vandrel_status_text(status));
    return nullptr;
  }
  return NewBytes(env, owned.get(), length);
}

jbyteArray Seal(JNIEnv* env, jclass, jbyteArray key, jbyteArray request) {
  const std::string key_bytes = Bytes(env, key);
  const std::string request_bytes = Bytes(env, request);
  char* sealed = nullptr;
  size_t length = 0;
  const int status = vandrel_seal(key_bytes.data(), key_bytes.size(), request_bytes.data(),
                                  request_bytes.size(), &sealed, &length);
  return ResultOrThrow(env, status, sealed, length);
}

jbyteArray Open(JNIEnv* env, jclass, jbyteArray key, jbyteArray sealed) {
  const std::string key_bytes = Bytes(env, key);
  const std::string sealed_bytes = Bytes(env, sealed);
  char* opened = nullptr;
  size_t length = 0;
  const int status = vandrel_open(key_bytes.data(), key_bytes.size(), sealed_bytes.data(),
                                  sealed_bytes.size(), &opened, &length);
  return ResultOrThrow(env, status, opened, length);
}

jbyteArray OpenEnvelope(JNIEnv* env, jclass, jbyteArray key, jbyteArray response) {
  const std::string key_bytes = Bytes(env, key);
  const std::string response_bytes = Bytes(env, response);
  char* opened = nullptr;
  size_t length = 0;
  const int status =
      vandrel_open_envelope(key_bytes.data(), key_bytes.size(), response_bytes.data(),
                            response_bytes.size(), &opened, &length);
  return ResultOrThrow(env, status, opened, length);
}

void SetParam(JNIEnv* env, jclass, jbyteArray name, jbyteArray value) {
  const std::string name_bytes = Bytes(env, name);
  const std::string value_bytes = Bytes(env, value);
  const int status = vandrel_set_param(name_bytes.data(), name_bytes.size(), value_bytes.data(),
                                       value_bytes.size());
  if (status != VANDREL_OK) {
    env->ThrowNew(env->FindClass("java/lang/IllegalStateException"), vandrel_status_text(status));
  }
}

jbyteArray GetParam(JNIEnv* env, jclass, jbyteArray name) {
  const std::string name_bytes = Bytes(env, name);
  char* value = nullptr;
  size_t length = 0;
  const int status = vandrel_get_param(name_bytes.data(), name_bytes.size(), &value, &length);
  return ResultOrThrow(env, status, value, length);
}

jbyteArray Common(JNIEnv* env, jclass) {
  char* json = nullptr;
  size_t length = 0;
  const int status = vandrel_get_common(&json, &length);
  return ResultOrThrow(env, status, json, length);
}

// The first `count` documents of the request road's corpus for `seed`.
jobjectArray Corpus(JNIEnv* env, jclass, jlong seed, jint count) {
  jclass bytes_class = env->FindClass("[B");
  if (bytes_class == nullptr) return nullptr;
  jobjectArray documents = env->NewObjectArray(count, bytes_class, nullptr);
  if (documents == nullptr) return nullptr;
  vandrel::test_support::Corpus corpus(static_cast<uint64_t>(seed));
  for (jint i = 0; i < count; ++i) {
    const std::string text = corpus.Next().text;
    jbyteArray document = NewBytes(env, text.data(), text.size());
    if (document == nullptr) return nullptr;
    env->SetObjectArrayElement(documents, i, document);
    env->DeleteLocalRef(document);
  }
  return documents;
}

constexpr char kTwoToBytes[] = "([B[B)[B";

// clang-format off
const hooks::HookTable kCapiHooks{
    "cn/qbex/vandrel/testhost/CapiHooks",
    {
        hooks::Row("seal", kTwoToBytes, Seal),
        hooks::Row("open", kTwoToBytes, Open),
        hooks::Row("openEnvelope", kTwoToBytes, OpenEnvelope),
        hooks::Row("setParam", "([B[B)V", SetParam),
        hooks::Row("getParam", "([B)[B", GetParam),
        hooks::Row("common", "()[B", Common),
        hooks::Row("corpus", "(JI)[[B", Corpus),
    }};
// clang-format on

}  // namespace
