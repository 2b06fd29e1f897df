// setParam, getParam and getComm: single parameters of the common map and
// the whole map as JSON text.
#include <optional>
#include <string>

#include "common/common_params.h"
#include "jni/native_guard.h"
#include "jni/natives.h"
#include "jnisupport/java_text.h"
#include "jsontext/text_buffer.h"

namespace vandrel::natives {

void setParam(JNIEnv* env, jclass, jstring key, jstring value) {
  constexpr char kNative[] = "setParam";
  Guarded(
      env, kNative,
      [&] {
        // Either text missing stores nothing: never a part of what was set.
        const std::optional<std::string> key_text = JavaStringUtf8(env, key);
        if (!key_text)
          return ReportNativeFailure(env, kNative, "key not converted (out of memory)");
        const std::optional<std::string> value_text = JavaStringUtf8(env, value);
        if (!value_text) {
          return ReportNativeFailure(env, kNative, "value not converted (out of memory)");
        }
        SetCommonParam(*key_text, *value_text);
      },
      [] {});
}

jstring getParam(JNIEnv* env, jclass, jstring key) {
  constexpr char kNative[] = "getParam";
  return Guarded(
      env, kNative,
      [&] {
        const std::optional<std::string> key_text = JavaStringUtf8(env, key);
        if (!key_text) return Refuse(env, kNative, "key not converted (out of memory)");
        const std::string text = CommonParamText(*key_text);
        // Decoded as standard UTF-8, so characters beyond U+FFFF come back whole.
        return Returned(env, kNative, NewJavaString(env, text));
      },
      [&] { return EmptyJavaString(env); });
}

jstring getComm(JNIEnv* env, jclass, jobject) {
  constexpr char kNative[] = "getComm";
  return Guarded(
      env, kNative,
      [&] {
        TextBuffer text;
        AppendCommonJson(&text);
        return Returned(env, kNative, NewJavaString(env, text.data()));
      },
      [&] { return EmptyJavaString(env); });
}

}  // namespace vandrel::natives
