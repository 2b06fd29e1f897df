// ResultStrings: the two ways a native can make a long ASCII result string
// without calling Java, side by side for JobBench. The text is a sealed
// text's hex digits, made once by prepare(); each call makes one string of
// it, as invokeJob's last step does.
#include <jni.h>

#include <cstddef>
#include <string>

namespace {

std::string digits;      // zero-terminated, for NewStringUTF
std::u16string units;    // the same characters, for NewString

void Prepare(JNIEnv*, jclass, jint count) {
  static const char kDigits[] = "0123456789abcdef";
  digits.assign(static_cast<size_t>(count), '0');
  for (size_t i = 0; i < digits.size(); ++i) digits[i] = kDigits[(i * 7 + i / 5) % 16];
  units.assign(digits.begin(), digits.end());
}

// Modified UTF-8, which plain ASCII is as it stands.
jstring FromModifiedUtf8(JNIEnv* env, jclass) { return env->NewStringUTF(digits.c_str()); }

// UTF-16 units.
jstring FromUtf16(JNIEnv* env, jclass) {
  return env->NewString(reinterpret_cast<const jchar*>(units.data()), static_cast<jsize>(units.size()));
}

}  // namespace

extern "C" JNIEXPORT jint JNI_OnLoad(JavaVM* vm, void*) {
  JNIEnv* env = nullptr;
  if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK) return JNI_ERR;
  jclass strings = env->FindClass("cn/qbex/vandrel/bench/ResultStrings");
  if (strings == nullptr) return JNI_ERR;
  const JNINativeMethod methods[] = {
      {const_cast<char*>("prepare"), const_cast<char*>("(I)V"), reinterpret_cast<void*>(Prepare)},
      {const_cast<char*>("fromModifiedUtf8"), const_cast<char*>("()Ljava/lang/String;"),
       reinterpret_cast<void*>(FromModifiedUtf8)},
      {const_cast<char*>("fromUtf16"), const_cast<char*>("()Ljava/lang/String;"),
       reinterpret_cast<void*>(FromUtf16)},
  };
  if (env->RegisterNatives(strings, methods, 3) != JNI_OK) return JNI_ERR;
  env->DeleteLocalRef(strings);
  return JNI_VERSION_1_6;
}
