// CapiSeal: vandrel_seal called by native code in the JVM's process, for
// JobBench to set beside invokeJob on the same request and the same common
// map. The request's bytes are taken once by prepare(); each seal() is one
// vandrel_seal and vandrel_free, no Java text converted, no string made.
#include <jni.h>

#include <cstddef>
#include <string>

#include "capi/vandrel.h"

namespace {

std::string key;
std::string request;

void Prepare(JNIEnv* env, jclass, jbyteArray key_bytes, jbyteArray request_bytes) {
  const auto copy = [env](jbyteArray array, std::string* out) {
    out->assign(static_cast<size_t>(env->GetArrayLength(array)), '\0');
    env->GetByteArrayRegion(array, 0, static_cast<jsize>(out->size()),
                            reinterpret_cast<jbyte*>(out->data()));
  };
  copy(key_bytes, &key);
  copy(request_bytes, &request);
}

// The sealed text's length, or -status.
jint Seal(JNIEnv*, jclass) {
  char* sealed = nullptr;
  size_t length = 0;
  const int status =
      vandrel_seal(key.data(), key.size(), request.data(), request.size(), &sealed, &length);
  vandrel_free(sealed);
  return status == VANDREL_OK ? static_cast<jint>(length) : -status;
}

}  // namespace

extern "C" JNIEXPORT jint JNI_OnLoad(JavaVM* vm, void*) {
  JNIEnv* env = nullptr;
  if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK) return JNI_ERR;
  jclass capi = env->FindClass("cn/qbex/vandrel/bench/CapiSeal");
  if (capi == nullptr) return JNI_ERR;
  // clang-format off
  const JNINativeMethod methods[] = {
      {const_cast<char*>("prepare"), const_cast<char*>("([B[B)V"), reinterpret_cast<void*>(Prepare)},
      {const_cast<char*>("seal"), const_cast<char*>("()I"), reinterpret_cast<void*>(Seal)},
  };
  // clang-format on
  if (env->RegisterNatives(capi, methods, 2) != JNI_OK) return JNI_ERR;
  env->DeleteLocalRef(capi);
  return JNI_VERSION_1_6;
}
