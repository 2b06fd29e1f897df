#include "jnisupport/java_text.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>
#include <new>

#include "codec/hex_core.h"
#include "codec/utf_transcode.h"

namespace vandrel {
namespace {

// Characters read out of the JVM at a time, onto the stack: a few KiB
// whatever the string's length, as a game's thread may have a small stack.
constexpr jsize kChunk = 1024;
// Texts of up to this many bytes are decoded on the stack.
constexpr size_t kStackUnits = 256;
// Strings of up to this many characters are read in one critical region
// (GetStringCritical) instead of a JNI call per chunk; nothing inside it but
// transcoding or decoding, so the collector is held off briefly. Longer
// strings are read a chunk at a time.
constexpr jsize kMaxCritical = jsize{1} << 20;

// Owns a string's critical region: released on every path, an exception
// (out of memory while the text grows) included. Empty when the JVM gave no
// characters; no exception is left pending then.
class CriticalUnits {
 public:
  CriticalUnits(JNIEnv* env, jstring text)
      : env_(env), text_(text), units_(env->GetStringCritical(text, nullptr)) {
    if (units_ == nullptr) ClearPendingException(env);
  }
  ~CriticalUnits() {
    if (units_ != nullptr) env_->ReleaseStringCritical(text_, units_);
  }
  CriticalUnits(const CriticalUnits&) = delete;
  CriticalUnits& operator=(const CriticalUnits&) = delete;

  explicit operator bool() const { return units_ != nullptr; }
  const char16_t* get() const { return reinterpret_cast<const char16_t*>(units_); }

 private:
  JNIEnv* env_;
  jstring text_;
  const jchar* units_;
};

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }

LocalRef<jstring> None(JNIEnv* env) { return LocalRef<jstring>(env, nullptr); }

LocalRef<jstring> Made(JNIEnv* env, jstring made) {
  if (made == nullptr) ClearPendingException(env);  // OutOfMemoryError
  return LocalRef<jstring>(env, made);
}

// `size` bytes of UTF-8 made UTF-16 here, for NewString.
LocalRef<jstring> NewFromUtf8(JNIEnv* env, const char* data, size_t size) {
  // No unit comes from more than three bytes: this cannot fit.
  if (size / 3 > kMaxJavaStringLength) return None(env);
  char16_t stack_units[kStackUnits];
  std::unique_ptr<char16_t[]> heap_units;
  char16_t* units = stack_units;
  if (size > kStackUnits) {
    heap_units.reset(new (std::nothrow) char16_t[size]);
    if (!heap_units) return None(env);
    units = heap_units.get();
  }
  const size_t count = Utf16FromUtf8(data, size, units);
  if (count > kMaxJavaStringLength) return None(env);
  return Made(env,
              env->NewString(reinterpret_cast<const jchar*>(units), static_cast<jsize>(count)));
}

// `text[size]` is a zero byte. Plain ASCII is modified UTF-8 as it stands,
// which NewStringUTF takes without a copy.
LocalRef<jstring> NewFromText(JNIEnv* env, const char* text, size_t size) {
  if (PlainAsciiLength(text, size) != size) return NewFromUtf8(env, text, size);
  if (size > kMaxJavaStringLength) return None(env);
  return Made(env, env->NewStringUTF(text));
}

// Hands a Java string to `use(units, count)` kChunk characters at a time,
// never splitting a surrogate pair between two calls; `use` returns false to
// stop early and calls no JNI function. False when the JVM did not give the
// characters.
template <typename Use>
bool ReadChunks(JNIEnv* env, jstring text, Use use) {
  const jsize length = env->GetStringLength(text);
  if (length > kChunk && length <= kMaxCritical) {
    const CriticalUnits critical(env, text);
    if (critical) {
      for (jsize at = 0; at < length;) {
        jsize count = std::min(length - at, kChunk);
        if (at + count < length && IsHighSurrogate(critical.get()[at + count - 1])) --count;
        if (!use(critical.get() + at, static_cast<size_t>(count))) break;
        at += count;
      }
      return true;
    }
  }
  char16_t units[kChunk];
  for (jsize at = 0; at < length;) {
    jsize count = std::min(length - at, kChunk);
    env->GetStringRegion(text, at, count, reinterpret_cast<jchar*>(units));
    if (ClearPendingException(env)) return false;
    if (at + count < length && IsHighSurrogate(units[count - 1])) --count;
    if (!use(units, static_cast<size_t>(count))) break;
    at += count;
  }
  return true;
}

}  // namespace

LocalRef<jstring> NewJavaString(JNIEnv* env, const char* text) {
  if (text == nullptr) text = "";
  return NewFromText(env, text, std::strlen(text));
}

LocalRef<jstring> NewJavaString(JNIEnv* env, const std::string& text) {
  return NewFromText(env, text.c_str(), text.size());
}

LocalRef<jstring> NewAsciiJavaString(JNIEnv* env, const std::string& text) {
  return NewAsciiJavaString(env, text.c_str(), text.size());
}

LocalRef<jstring> NewAsciiJavaString(JNIEnv* env, const char* text, size_t size) {
  if (size > kMaxJavaStringLength) return None(env);
  return Made(env, env->NewStringUTF(text));
}

std::optional<std::string> JavaStringUtf8(JNIEnv* env, jstring text) {
  if (text == nullptr) return std::string();
  try {
    std::string utf8;
    utf8.reserve(static_cast<size_t>(env->GetStringLength(text)));
    char bytes[3 * kChunk];
    const bool read = ReadChunks(env, text, [&](const char16_t* units, size_t count) {
      const size_t written = Utf8FromUtf16(units, count, bytes);
      // The text ends before its first zero byte, a U+0000 in the Java string.
      const auto* zero = static_cast<const char*>(std::memchr(bytes, 0, written));
      utf8.append(bytes, zero != nullptr ? static_cast<size_t>(zero - bytes) : written);
      return zero == nullptr;
    });
    if (!read) return std::nullopt;
    return utf8;
  } catch (const std::exception&) {  // out of memory
    return std::nullopt;
  }
}

JavaHex DecodeJavaHex(JNIEnv* env, jstring text, size_t first, size_t count, uint8_t* out) {
  // By regions, not a critical region: a sealed text is Latin-1 in a JVM
  // with compact strings, which GetStringCritical would first copy to UTF-16
  // in a buffer of its own, a cost that outweighs the calls saved.
  char16_t units[kChunk];  // an even number: chunks hold whole digit pairs
  for (size_t done = 0; done < count;) {
    const size_t n = std::min(count - done, static_cast<size_t>(kChunk));
    env->GetStringRegion(text, static_cast<jsize>(first + done), static_cast<jsize>(n),
                         reinterpret_cast<jchar*>(units));
    if (ClearPendingException(env)) return JavaHex::kUnreadable;
    if (!HexDecodeTo(units, n / 2, out + done / 2)) return JavaHex::kNotHex;
    done += n;
  }
  return JavaHex::kDecoded;
}

size_t JavaStringModifiedUtf8Prefix(JNIEnv* env, jstring text, size_t count, char* out) {
  if (text == nullptr) return 0;
  count =
      std::min({count, kMaxModifiedUtf8Prefix, static_cast<size_t>(env->GetStringLength(text))});
  char16_t units[kMaxModifiedUtf8Prefix];
  env->GetStringRegion(text, 0, static_cast<jsize>(count), reinterpret_cast<jchar*>(units));
  if (ClearPendingException(env)) return 0;
  return ModifiedUtf8FromUtf16(units, count, out);
}

}  // namespace vandrel
