#include "jsontext/text_buffer.h"

#include <algorithm>
#include <limits>
#include <new>

namespace vandrel {

// Doubling keeps the copies of a text that grows byte by byte linear in its
// length; a request that needs much more at once gets exactly that.
void TextBuffer::Grow(size_t count) {
  constexpr size_t kLimit = std::numeric_limits<size_t>::max() / 4;
  if (count > kLimit - size_) throw std::bad_alloc();
  constexpr size_t kSmallest = 64;
  const size_t wanted = std::max(size_ + count, kSmallest);
  const size_t next = std::max(wanted, std::min(capacity_ * 2, kLimit));
  char* data = new char[next];  // left unwritten: every byte is written before it is read
  if (size_ > 0) std::memcpy(data, data_, size_);
  delete[] data_;
  data_ = data;
  capacity_ = next;
}

}  // namespace vandrel
