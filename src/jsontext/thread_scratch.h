// Scratch a thread keeps from one call to the next (buffers, stacks), and
// the guard of one call's use of it.
//
// Why per thread: the readers and writers need room that grows with the
// text. Made afresh, every call would allocate it again and fault its pages
// in again, which on a small text costs as much as the work; kept per
// thread it needs no lock, and a call allocates only what the scratch still
// has to grow.
//
// What a thread keeps, the one rule for every scratch (KeepScratch):
//   - up to its `kept` size, a scratch is always kept;
//   - past it, up to kMostKeptScratch, it is kept while the calls need it,
//     and given back at the end of the first call that needed no more than
//     1/kKeptPerNeed of it: the thread has gone on to much smaller calls.
//     Grown by doubling, a scratch is at most about twice what the largest
//     call needed, so calls of at least about a quarter of that size keep
//     it, and do not fault its pages in again on every call;
//   - past kMostKeptScratch it is given back at the end of every call.
// There is no hook for a thread going idle: one that stops after a large
// call keeps what it grew, at most kMostKeptScratch a scratch, until its
// next call, which gives it back if it is much smaller.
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

// The most a thread keeps of one scratch past its kept size, in bytes.
inline constexpr std::size_t kMostKeptScratch = std::size_t{128} << 20;
// A scratch past its kept size is kept after a call that needed more than
// this part of it.
inline constexpr std::size_t kKeptPerNeed = 8;

// Whether a scratch that holds `held` bytes, of which the call that ends
// needed `need`, is kept for the next call (the rule above).
constexpr bool KeepScratch(std::size_t held, std::size_t need, std::size_t kept) {
  return held <= kept || (held <= kMostKeptScratch && need > held / kKeptPerNeed);
}

// Emptied for a call, and trimmed by KeepScratch at its end (`kept` in
// bytes of a buffer, elements of a vector). What a call needed is what it
// left in the scratch, a text's bytes or a vector's elements (so a stack,
// empty by then, keeps only its kept size). Another scratch type has its
// own pair beside it.
inline void ClearScratch(TextBuffer& text) { text.clear(); }
inline void TrimScratch(TextBuffer& text, std::size_t kept) {
  if (!KeepScratch(text.capacity(), text.size(), kept)) text.Release();
}
template <typename T>
void ClearScratch(std::vector<T>& items) {
  items.clear();
}
template <typename T>
void TrimScratch(std::vector<T>& items, std::size_t kept) {
  const std::size_t held = items.capacity() * sizeof(T);
  if (!KeepScratch(held, items.size() * sizeof(T), kept * sizeof(T))) std::vector<T>().swap(items);
}

// One call's use of a scratch: emptied when it starts, trimmed when it ends.
template <typename Scratch>
class ScratchUse {
 public:
  ScratchUse(Scratch& scratch, std::size_t kept) : scratch_(scratch), kept_(kept) {
    ClearScratch(scratch_);
  }
  ~ScratchUse() { TrimScratch(scratch_, kept_); }
  ScratchUse(const ScratchUse&) = delete;
  ScratchUse& operator=(const ScratchUse&) = delete;

 private:
  Scratch& scratch_;
  const std::size_t kept_;
};

}  // namespace vandrel

#endif  // VANDREL_JSONTEXT_THREAD_SCRATCH_H
