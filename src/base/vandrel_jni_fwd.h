// Names JNIEnv without including <jni.h>, for headers of code that only
// passes the environment on. The struct's name differs between the JDK's
// and the NDK's headers.
#ifndef VANDREL_JNI_FWD_H
#define VANDREL_JNI_FWD_H

#ifdef __cplusplus
#if defined(__ANDROID__)
struct _JNIEnv;
typedef _JNIEnv JNIEnv;
#else
struct JNIEnv_;
typedef JNIEnv_ JNIEnv;
#endif
#endif

#endif  // VANDREL_JNI_FWD_H
