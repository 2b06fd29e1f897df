// invokeJob and parseJob: sealing requests and opening responses.
#include "jni/native_guard.h"
#include "jni/natives.h"

namespace vandrel::natives {

// Filled in with the payload cipher.
jstring invokeJob(JNIEnv* env, jobject, jobject, jstring, jstring) {
  return EmptyJavaString(env);
}

jstring parseJob(JNIEnv* env, jobject, jobject, jstring, jstring) {
  return EmptyJavaString(env);
}

}  // namespace vandrel::natives
