// Where a writer puts a result whose owner it does not choose: a std::string
// for the JNI natives, a malloc'd block for the C interface, which hands its
// block to the caller as it stands (one allocation per call, no copy).
#ifndef VANDREL_JSONTEXT_RESULT_TEXT_H
#define VANDREL_JSONTEXT_RESULT_TEXT_H

#include <cstddef>
#include <cstdlib>
#include <new>
#include <string>

#include "jsontext/text_buffer.h"

namespace vandrel {

class ResultText {
 public:
  // Drops what was written and gives `size` bytes to write, in room for at
  // least `capacity` (at least `size`). Throws std::bad_alloc.
  virtual char* Resize(size_t size, size_t capacity) = 0;
  // The bytes given (Resize's pointer, or null before it).
  virtual char* Data() = 0;
  // The size of the text, and setting it within the room Resize gave.
  virtual size_t Size() const = 0;
  virtual void SetSize(size_t size) = 0;

 protected:
  ~ResultText() = default;
};

// A std::string's text, its room reserved as asked.
class StringResult final : public ResultText {
 public:
  explicit StringResult(std::string* text) : text_(*text) {}
  char* Resize(size_t size, size_t capacity) override {
    text_.clear();
    text_.reserve(capacity);
    text_.resize(size);
    return &text_[0];
  }
  char* Data() override { return text_.data(); }
  size_t Size() const override { return text_.size(); }
  void SetSize(size_t size) override { text_.resize(size); }

 private:
  std::string& text_;
};

// A buffer the caller keeps (a thread's scratch, thread_scratch.h), one
// byte longer than the room asked for, as HeapResult's: a result that is
// copied out, as into a Java string, then needs no allocation of its own.
class BufferResult final : public ResultText {
 public:
  explicit BufferResult(TextBuffer* text) : text_(*text) {}

  char* Resize(size_t size, size_t capacity) override {
    if (capacity == static_cast<size_t>(-1)) throw std::bad_alloc();
    text_.clear();
    char* data = text_.Room(capacity + 1);
    text_.Commit(data + size);
    return data;
  }
  char* Data() override { return text_.data(); }
  size_t Size() const override { return text_.size(); }
  void SetSize(size_t size) override {
    if (size == static_cast<size_t>(-1)) throw std::bad_alloc();
    text_.Reserve(size + 1);
    text_.Commit(text_.data() + size);
  }

 private:
  TextBuffer& text_;
};

// A block of malloc's, one byte longer than the room asked for (a zero
// byte can always end the text); Release() gives it away.
class HeapResult final : public ResultText {
 public:
  HeapResult() = default;
  HeapResult(const HeapResult&) = delete;
  HeapResult& operator=(const HeapResult&) = delete;
  ~HeapResult() { std::free(data_); }

  char* Resize(size_t size, size_t capacity) override {
    if (data_ == nullptr || capacity > capacity_) {
      if (capacity == static_cast<size_t>(-1)) throw std::bad_alloc();
      std::free(data_);
      data_ = nullptr;
      size_ = capacity_ = 0;
      data_ = static_cast<char*>(std::malloc(capacity + 1));
      if (data_ == nullptr) throw std::bad_alloc();
      capacity_ = capacity;
    }
    size_ = size;
    return data_;
  }
  char* Data() override { return data_; }
  size_t Size() const override { return size_; }
  // Within the room as a rule; past it (never asked for by the writers
  // here) the block grows, as std::string's would.
  void SetSize(size_t size) override {
    if (size > capacity_) {
      if (size == static_cast<size_t>(-1)) throw std::bad_alloc();
      auto* grown = static_cast<char*>(std::realloc(data_, size + 1));
      if (grown == nullptr) throw std::bad_alloc();
      data_ = grown;
      capacity_ = size;
    }
    size_ = size;
  }

  size_t capacity() const { return capacity_; }
  // The block, the caller's from here (free()).
  char* Release() {
    char* data = data_;
    data_ = nullptr;
    size_ = capacity_ = 0;
    return data;
  }

 private:
  char* data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

}  // namespace vandrel

#endif  // VANDREL_JSONTEXT_RESULT_TEXT_H
