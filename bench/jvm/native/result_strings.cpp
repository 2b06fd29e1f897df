// ResultStrings: the two ways a native can make a long ASCII result string
// without calling Java, side by side for JobBench, and for comparison one
// that calls Java: a byte array of the text handed to a String constructor
// (NewObject), which the library's natives do not do. The text is a sealed
// text's hex digits, made once by prepare(); each call makes one string of
// it, as invokeJob's last step does.
#include <jni.h>

#include <cstddef>
#include <string>

namespace {

std::string digits;    // zero-terminated, for NewStringUTF
std::u16string units;  // the same characters, for NewString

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
  return env->NewString(reinterpret_cast<const jchar*>(units.data()),
                        static_cast<jsize>(units.size()));
}

// A byte array of the text and String(byte[] ascii, int hibyte, int offset,
// int count), which takes each byte as a character: a Java call.
jclass string_class = nullptr;
jmethodID string_from_bytes = nullptr;

jstring FromBytesByConstructor(JNIEnv* env, jclass) {
  const auto count = static_cast<jsize>(digits.size());
  jbyteArray bytes = env->NewByteArray(count);
  if (bytes == nullptr) return nullptr;
  env->SetByteArrayRegion(bytes, 0, count, reinterpret_cast<const jbyte*>(digits.data()));
  auto* made =
      static_cast<jstring>(env->NewObject(string_class, string_from_bytes, bytes, 0, 0, count));
  env->DeleteLocalRef(bytes);
  return made;
}

}  // namespace

extern "C" JNIEXPORT jint JNI_OnLoad(JavaVM* vm, void*) {
  JNIEnv* env = nullptr;
  if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK) return JNI_ERR;
  jclass string = env->FindClass("java/lang/String");
  if (string == nullptr) return JNI_ERR;
  string_class = static_cast<jclass>(env->NewGlobalRef(string));
  string_from_bytes = env->GetMethodID(string_class, "<init>", "([BIII)V");
  if (string_from_bytes == nullptr) return JNI_ERR;
  jclass strings = env->FindClass("cn/qbex/vandrel/bench/ResultStrings");
  if (strings == nullptr) return JNI_ERR;
  const JNINativeMethod methods[] = {
      {const_cast<char*>("prepare"), const_cast<char*>("(I)V"), reinterpret_cast<void*>(Prepare)},
      {const_cast<char*>("fromModifiedUtf8"), const_cast<char*>("()Ljava/lang/String;"),
       reinterpret_cast<void*>(FromModifiedUtf8)},
      {const_cast<char*>("fromUtf16"), const_cast<char*>("()Ljava/lang/String;"),
       reinterpret_cast<void*>(FromUtf16)},
      {const_cast<char*>("fromBytesByConstructor"), const_cast<char*>("()Ljava/lang/String;"),
       reinterpret_cast<void*>(FromBytesByConstructor)},
  };
  if (env->RegisterNatives(strings, methods, 4) != JNI_OK) return JNI_ERR;
  env->DeleteLocalRef(strings);
  return JNI_VERSION_1_6;
}
