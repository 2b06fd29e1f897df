// A growable run of bytes for the JSON writers. Unlike std::string it leaves
// what it reserves unwritten, and a writer asks once for room for a whole
// step (an escape, a number, a run of plain bytes) and then writes through a
// plain pointer. Growth throws std::bad_alloc, as std::string's does.
#ifndef VANDREL_JSONTEXT_TEXT_BUFFER_H
#define VANDREL_JSONTEXT_TEXT_BUFFER_H

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vandrel {

// memcpy without a call for the short copies JSON text is made of (keys,
// numbers, small members): two overlapping moves of a fixed size.
inline void CopyBytes(char* to, const char* from, size_t count) {
  if (count > 32) {
    std::memcpy(to, from, count);
  } else if (count >= 16) {
    char head[16];
    char tail[16];
    std::memcpy(head, from, 16);
    std::memcpy(tail, from + count - 16, 16);
    std::memcpy(to, head, 16);
    std::memcpy(to + count - 16, tail, 16);
  } else if (count >= 8) {
    uint64_t head;
    uint64_t tail;
    std::memcpy(&head, from, 8);
    std::memcpy(&tail, from + count - 8, 8);
    std::memcpy(to, &head, 8);
    std::memcpy(to + count - 8, &tail, 8);
  } else if (count >= 4) {
    uint32_t head;
    uint32_t tail;
    std::memcpy(&head, from, 4);
    std::memcpy(&tail, from + count - 4, 4);
    std::memcpy(to, &head, 4);
    std::memcpy(to + count - 4, &tail, 4);
  } else if (count > 0) {
    const char first = from[0];
    const char middle = from[count / 2];
    const char last = from[count - 1];
    to[0] = first;
    to[count / 2] = middle;
    to[count - 1] = last;
  }
}

class TextBuffer {
 public:
  TextBuffer() = default;
  ~TextBuffer() { delete[] data_; }
  TextBuffer(const TextBuffer&) = delete;
  TextBuffer& operator=(const TextBuffer&) = delete;

  const char* data() const { return data_; }
  char* data() { return data_; }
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
    CopyBytes(Room(count), bytes, count);  // `bytes` may be null when count is 0
    size_ += count;
  }
  // Appends `count` bytes, at most 16, by one sixteen-byte move: sixteen
  // bytes must be readable at `bytes`. The bytes past `count` are room.
  void AppendFrom16(const char* bytes, size_t count) {
    std::memcpy(Room(16), bytes, 16);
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

#endif  // VANDREL_JSONTEXT_TEXT_BUFFER_H
