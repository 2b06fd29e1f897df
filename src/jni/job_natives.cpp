// invokeJob and parseJob: sealing requests and opening responses.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "common/heap_text.h"
#include "common/job_text.h"
#include "common/key_text.h"
#include "crypto/sealed_text.h"
#include "jni/native_guard.h"
#include "jni/natives.h"
#include "jnisupport/java_text.h"
#include "jsontext/result_text.h"
#include "jsontext/text_buffer.h"
#include "jsontext/thread_scratch.h"
#include "log/logger.h"

namespace vandrel::natives {
namespace {

constexpr char kRequestLinePrefix[] = "请求参数 : ";

// The thread's buffer of invokeJob's result, which is copied into a Java
// string: kept by the rule of thread_scratch.h, not allocated, faulted in
// and given back on every call (malloc maps a large block of its own).
struct SealedScratch;
constexpr size_t kKeptSealedText = 256 * 1024;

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
        // With the debug line, the host's logger (Java code) runs while the
        // text is held, and could call a native on this thread: the text then
        // has a string of its own.
        const bool debug = Logger::is_debug;
        TextBuffer& sealed = ThreadScratch<TextBuffer, SealedScratch>();
        const ScratchUse<TextBuffer> use(sealed, kKeptSealedText);
        std::string own;
        StringResult own_result(&own);
        BufferResult kept_result(&sealed);
        ResultText& result = debug ? static_cast<ResultText&>(own_result) : kept_result;
        switch (WriteJobText(*request_text, &result)) {
          case JobText::kWritten:
            break;
          case JobText::kNotAnObject:
            return Refuse(env, kNative, "request is not a JSON object");
          case JobText::kTooLong:
            return Refuse(env, kNative, "sealed text too long for a Java string");
        }
        if (debug) Logger::D(env, kRequestLinePrefix + std::string(result.Data(), result.Size()));
        SealJobText(&result, result.Size(), key_text.bytes());
        const size_t length = result.Size();
        result.Data()[length] = '\0';  // either has a byte past its room
        return Returned(env, kNative, NewAsciiJavaString(env, result.Data(), length));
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
