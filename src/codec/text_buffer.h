// A growable run of bytes for the JSON writers. Unlike std::string it leaves
// what it reserves unwritten, and a writer asks once for room for a whole
// step (an escape, a number, a run of plain bytes) and then writes through a
// plain pointer. Growth throws std::bad_alloc, as std::string's does.
#ifndef VANDREL_CODEC_TEXT_BUFFER_H
#define VANDREL_CODEC_TEXT_BUFFER_H

#include <cstddef>
#include <cstring>

namespace vandrel {

class TextBuffer {
 public:
  TextBuffer() = default;
  ~TextBuffer() { delete[] data_; }
  TextBuffer(const TextBuffer&) = delete;
  TextBuffer& operator=(const TextBuffer&) = delete;

  const char* data() const { return data_; }
  size_t size() const { return size_; }
  size_t capacity() const { return capacity_; }
  void clear() { size_ = 0; }

  // Room for `count` more bytes after the end; write there, then Commit.
  char* Room(size_t count) {
    if (capacity_ - size_ < count) Grow(count);
    return data_ + size_;
  }
  // Ends the text at `end`, a pointer into the room last asked for.
  void Commit(const char* end) { size_ = static_cast<size_t>(end - data_); }

  void Append(const char* bytes, size_t count) {
    if (count == 0) return;  // `bytes` may then be null
    std::memcpy(Room(count), bytes, count);
    size_ += count;
  }
  void Put(char c) {
    *Room(1) = c;
    ++size_;
  }

  // At least `total` bytes of capacity, the text kept.
  void Reserve(size_t total) {
    if (total > capacity_) Grow(total - size_);
  }
  // Gives the memory back (a thread does not keep a huge buffer).
  void Release() {
    delete[] data_;
    data_ = nullptr;
    size_ = 0;
    capacity_ = 0;
  }

 private:
  void Grow(size_t count);

  char* data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

}  // namespace vandrel

#endif  // VANDREL_CODEC_TEXT_BUFFER_H
