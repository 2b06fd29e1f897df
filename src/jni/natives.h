// Handlers of the six natives of cn/qbex/vandrel/core/impl/SdkDrive. Each
// runs on the calling Java thread, never lets a C++ exception reach the JVM
// and returns a string (or nothing) in every case. The natives are static,
// so Java passes the class (SdkDrive) where an instance method would get
// its object.
#ifndef VANDREL_JNI_NATIVES_H
#define VANDREL_JNI_NATIVES_H

#include <jni.h>

namespace vandrel::natives {

void initSdkDrive(JNIEnv* env, jclass driver, jobject context);
void setParam(JNIEnv* env, jclass driver, jstring key, jstring value);
jstring getParam(JNIEnv* env, jclass driver, jstring key);
jstring invokeJob(JNIEnv* env, jclass driver, jobject context, jstring key, jstring request);
jstring parseJob(JNIEnv* env, jclass driver, jobject context, jstring key, jstring sealed);
jstring getComm(JNIEnv* env, jclass driver, jobject context);

}  // namespace vandrel::natives

#endif  // VANDREL_JNI_NATIVES_H
