// Handlers of the six natives of cn/qbex/vandrel/core/impl/SdkDrive. Each
// runs on the calling Java thread, never lets a C++ exception reach the JVM
// and returns a string (or nothing) in every case.
#ifndef VANDREL_JNI_NATIVES_H
#define VANDREL_JNI_NATIVES_H

#include <jni.h>

namespace vandrel::natives {

void initSdkDrive(JNIEnv* env, jobject receiver, jobject context);
void setParam(JNIEnv* env, jobject receiver, jstring key, jstring value);
jstring getParam(JNIEnv* env, jobject receiver, jstring key);
jstring invokeJob(JNIEnv* env, jobject receiver, jobject context, jstring key, jstring request);
jstring parseJob(JNIEnv* env, jobject receiver, jobject context, jstring key, jstring sealed);
jstring getComm(JNIEnv* env, jobject receiver, jobject context);

}  // namespace vandrel::natives

#endif  // VANDREL_JNI_NATIVES_H
