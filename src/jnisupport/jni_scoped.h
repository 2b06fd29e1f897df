// Scoped owners of what a native borrows from the JVM. Each releases on every
// path, is move-only and has no empty constructor, so no early return leaks.
#ifndef VANDREL_JNISUPPORT_JNI_SCOPED_H
#define VANDREL_JNISUPPORT_JNI_SCOPED_H

#include <jni.h>

#include <cstddef>
#include <cstring>
#include <utility>

namespace vandrel {

// Clears a pending Java exception; true when there was one. Every JNI call
// that may throw is followed by this before the next JNI call.
inline bool ClearPendingException(JNIEnv* env) {
  if (!env->ExceptionCheck()) return false;
  env->ExceptionClear();
  return true;
}

// A local reference, deleted when the owner goes.
template <typename T>
class LocalRef {
 public:
  LocalRef(JNIEnv* env, T ref) : env_(env), ref_(ref) {}
  ~LocalRef() { Reset(); }
  LocalRef(LocalRef&& other) noexcept : env_(other.env_), ref_(other.Release()) {}
  LocalRef& operator=(LocalRef&& other) noexcept {
    if (this != &other) {
      Reset();
      env_ = other.env_;
      ref_ = other.Release();
    }
    return *this;
  }
  LocalRef(const LocalRef&) = delete;
  LocalRef& operator=(const LocalRef&) = delete;

  T get() const { return ref_; }
  explicit operator bool() const { return ref_ != nullptr; }
  // Hands the reference to the caller (for a native's return value).
  T Release() { return std::exchange(ref_, nullptr); }

 private:
  void Reset() {
    if (ref_ != nullptr) env_->DeleteLocalRef(ref_);
    ref_ = nullptr;
  }

  JNIEnv* env_;
  T ref_;
};

// The runtime's modified UTF-8 bytes of a Java string, zero-terminated.
// A null string gives a null (false) owner; nothing is then released.
class UtfChars {
 public:
  UtfChars(JNIEnv* env, jstring text)
      : env_(env),
        text_(text),
        chars_(Acquire(env, text)),
        size_(chars_ != nullptr ? std::strlen(chars_) : 0) {}
  ~UtfChars() {
    if (chars_ != nullptr) env_->ReleaseStringUTFChars(text_, chars_);
  }
  UtfChars(UtfChars&& other) noexcept
      : env_(other.env_),
        text_(other.text_),
        chars_(std::exchange(other.chars_, nullptr)),
        size_(other.size_) {}
  UtfChars(const UtfChars&) = delete;
  UtfChars& operator=(const UtfChars&) = delete;
  UtfChars& operator=(UtfChars&&) = delete;

  explicit operator bool() const { return chars_ != nullptr; }
  const char* c_str() const { return chars_ != nullptr ? chars_ : ""; }
  const unsigned char* bytes() const { return reinterpret_cast<const unsigned char*>(c_str()); }
  size_t size() const { return size_; }

 private:
  static const char* Acquire(JNIEnv* env, jstring text) {
    if (text == nullptr) return nullptr;
    const char* chars = env->GetStringUTFChars(text, nullptr);
    if (chars == nullptr) ClearPendingException(env);  // OutOfMemoryError
    return chars;
  }

  JNIEnv* env_;
  jstring text_;
  const char* chars_;
  size_t size_;
};

// The elements of a Java byte array, given back with mode 0 (copied back
// and freed) or JNI_ABORT (freed only) when the owner goes.
class ByteArrayElements {
 public:
  ByteArrayElements(JNIEnv* env, jbyteArray array, jint release_mode = JNI_ABORT)
      : env_(env),
        array_(array),
        mode_(release_mode),
        elements_(array != nullptr ? env->GetByteArrayElements(array, nullptr) : nullptr) {
    if (array != nullptr && elements_ == nullptr) ClearPendingException(env);
  }
  ~ByteArrayElements() {
    if (elements_ != nullptr) env_->ReleaseByteArrayElements(array_, elements_, mode_);
  }
  ByteArrayElements(const ByteArrayElements&) = delete;
  ByteArrayElements& operator=(const ByteArrayElements&) = delete;

  explicit operator bool() const { return elements_ != nullptr; }
  const char* data() const { return reinterpret_cast<const char*>(elements_); }

 private:
  JNIEnv* env_;
  jbyteArray array_;
  jint mode_;
  jbyte* elements_;
};

}  // namespace vandrel

#endif  // VANDREL_JNISUPPORT_JNI_SCOPED_H
