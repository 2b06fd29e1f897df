// Scratch a thread keeps from one call to the next (buffers, stacks), and
// the guard of one call's use of it.
//
// Why per thread: the readers and writers need room that grows with the
// text. Made afresh, every call would allocate it again and fault its pages
// in again, which on a small text costs as much as the work; kept per
// thread it needs no lock, and a call allocates only what the scratch still
// has to grow.
//
// Why trimmed: a call that grew the scratch past what a thread keeps gives
// that back when it ends, on every path, so a thread keeps what its usual
// calls need and not the most that one call ever needed.
//
// Why the accessor is a function of its own, not inlined: in a shared
// library every use of a thread_local's address that the compiler
// recomputes (as it does in a loop, rather than keep it in a register) is a
// call of __tls_get_addr (of __emutls_get_address with emulated
// thread-locals, as below Android API level 29); one call gives the address
// once. The address leaves as a value the compiler cannot see through, or
// clang would carry the thread_local into the caller and look it up there
// at every use.
#ifndef VANDREL_JSONTEXT_THREAD_SCRATCH_H
#define VANDREL_JSONTEXT_THREAD_SCRATCH_H

#include <cstddef>
#include <vector>

#include "jsontext/text_buffer.h"

namespace vandrel {

// The calling thread's scratch of this type; `Tag` tells apart two of the
// same type that are used at once.
template <typename Scratch, typename Tag = Scratch>
__attribute__((noinline)) Scratch& ThreadScratch() {
  thread_local Scratch scratch;
  Scratch* address = &scratch;
  asm("" : "+r"(address));
  return *address;
}

// Emptied for a call, and given back past `kept` (bytes of a buffer,
// elements of a vector). Another scratch type has its own pair beside it.
inline void ClearScratch(TextBuffer& text) { text.clear(); }
inline void TrimScratch(TextBuffer& text, std::size_t kept) {
  if (text.capacity() > kept) text.Release();
}
template <typename T>
void ClearScratch(std::vector<T>& items) {
  items.clear();
}
template <typename T>
void TrimScratch(std::vector<T>& items, std::size_t kept) {
  if (items.capacity() > kept) std::vector<T>().swap(items);
}

// One call's use of a scratch: emptied when it starts, trimmed when it ends.
template <typename Scratch>
class ScratchUse {
 public:
  ScratchUse(Scratch& scratch, std::size_t kept) : scratch_(scratch), kept_(kept) { ClearScratch(scratch_); }
  ~ScratchUse() { TrimScratch(scratch_, kept_); }
  ScratchUse(const ScratchUse&) = delete;
  ScratchUse& operator=(const ScratchUse&) = delete;

 private:
  Scratch& scratch_;
  const std::size_t kept_;
};

}  // namespace vandrel

#endif  // VANDREL_JSONTEXT_THREAD_SCRATCH_H
