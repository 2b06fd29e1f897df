// invokeJob and parseJob: sealing requests and opening responses.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "common/heap_text.h"
#include "common/key_text.h"
#include "common/job_text.h"
#include "crypto/sealed_text.h"
#include "jni/native_guard.h"
#include "jni/natives.h"
#include "jnisupport/java_text.h"
#include "log/logger.h"

namespace vandrel::natives {
namespace {

constexpr char kRequestLinePrefix[] = "请求参数 : ";

// A sealed text's digits, decoded straight out of its Java string.
struct JavaDigits {
  JNIEnv* env;
  jstring text;
  bool* unreadable;
};

static_assert(kMaxSealedText == kMaxJavaStringLength, "a sealed text fits a Java string");

bool ReadJavaDigits(const void* source, size_t first, size_t count, uint8_t* out) {
  const auto& digits = *static_cast<const JavaDigits*>(source);
  const JavaHex read = DecodeJavaHex(digits.env, digits.text, first, count, out);
  if (read == JavaHex::kUnreadable) *digits.unreadable = true;
  return read == JavaHex::kDecoded;
}

}  // namespace

jstring invokeJob(JNIEnv* env, jclass, jobject, jstring key, jstring request) {
  constexpr char kNative[] = "invokeJob";
  return Guarded(
      env, kNative,
      [&] {
        const KeyText key_text(env, key);
        if (!key_text.usable()) return EmptyJavaString(env);

        // Standard UTF-8, so a character beyond U+FFFF stays one character.
        const std::optional<std::string> request_text = JavaStringUtf8(env, request);
        if (!request_text) return Refuse(env, kNative, "request not converted (out of memory)");
        std::string json;
        StringResult result(&json);
        switch (WriteJobText(*request_text, &result)) {
          case JobText::kWritten:
            break;
          case JobText::kNotAnObject:
            return Refuse(env, kNative, "request is not a JSON object");
          case JobText::kTooLong:
            return Refuse(env, kNative, "sealed text too long for a Java string");
        }
        if (Logger::is_debug) Logger::D(env, kRequestLinePrefix + json);
        SealJobText(&result, json.size(), key_text.bytes());
        return Returned(env, kNative, NewAsciiJavaString(env, json));
      },
      [&] { return EmptyJavaString(env); });
}

jstring parseJob(JNIEnv* env, jclass, jobject, jstring key, jstring sealed) {
  constexpr char kNative[] = "parseJob";
  return Guarded(
      env, kNative,
      [&] {
        const KeyText key_text(env, key);
        if (!key_text.usable()) return EmptyJavaString(env);
        // Opened as AesUtils::Decrypt opens a C text, its digits read out of
        // the Java string a chunk at a time: no copy of it, no Java heap.
        bool unreadable = false;
        const JavaDigits digits{env, sealed, &unreadable};
        const HeapText plain(OpenSealedText(JavaStringLength(env, sealed), ReadJavaDigits, &digits,
                                            key_text.bytes()));
        if (unreadable) return Refuse(env, kNative, "sealed text not read");
        if (!plain) return Refuse(env, kNative, "out of memory while opening");
        if (Logger::is_debug) Logger::D(env, plain.get());
        return Returned(env, kNative, NewJavaString(env, plain.get()));
      },
      [&] { return EmptyJavaString(env); });
}

}  // namespace vandrel::natives
