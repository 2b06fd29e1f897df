// Bytes placed so that the last of them is the last readable byte before an
// inaccessible page: code that reads past the end crashes the test instead
// of passing by luck.
#ifndef VANDREL_TESTS_JSONTEXT_GUARDED_BYTES_H
#define VANDREL_TESTS_JSONTEXT_GUARDED_BYTES_H

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace vandrel::test_support {

class GuardedBytes {
 public:
  explicit GuardedBytes(const std::string& bytes) {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    pages_ = (bytes.size() + page - 1) / page + 1;
    void* map =
        mmap(nullptr, pages_ * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (map == MAP_FAILED) std::abort();
    base_ = static_cast<char*>(map);
    size_ = pages_ * page;
    if (mprotect(base_ + size_ - page, page, PROT_NONE) != 0) std::abort();
    data_ = base_ + size_ - page - bytes.size();
    if (!bytes.empty()) std::memcpy(data_, bytes.data(), bytes.size());
    count_ = bytes.size();
  }
  ~GuardedBytes() { munmap(base_, size_); }
  GuardedBytes(const GuardedBytes&) = delete;
  GuardedBytes& operator=(const GuardedBytes&) = delete;

  char* data() { return data_; }
  const char* data() const { return data_; }
  const char* end() const { return data_ + count_; }
  size_t size() const { return count_; }

 private:
  char* base_ = nullptr;
  char* data_ = nullptr;
  size_t size_ = 0;
  size_t pages_ = 0;
  size_t count_ = 0;
};

}  // namespace vandrel::test_support

#endif  // VANDREL_TESTS_JSONTEXT_GUARDED_BYTES_H
