#include "line_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

#include "status.h"

namespace payload {
namespace {

// Each read of a pipe asks for at least this much.
constexpr size_t kMinRead = 64 * 1024;
// The reads of a range's last line, after the range.
constexpr size_t kFirstTailRead = 4 * 1024;
constexpr size_t kMaxTailRead = 1024 * 1024;
// Room a range's buffer gets up front for the first reads after it: enough
// for a last line that ends within 60 KiB of the range. A buffer that grows
// is copied and the old one freed, and freeing a large one unmaps it, which
// stalls every thread of the process (its page faults, and a TLB flush on
// each core it runs on).
constexpr size_t kTailRoom = 64 * 1024;

}  // namespace

ByteBuffer::~ByteBuffer() { std::free(data_); }

void ByteBuffer::Release() {
  std::free(data_);
  data_ = nullptr;
  size_ = 0;
  capacity_ = 0;
}

char* ByteBuffer::Reserve(size_t extra) {
  if (capacity_ - size_ < extra) {
    if (extra > SIZE_MAX / 2 - size_) throw std::bad_alloc();
    const size_t wanted = std::max(size_ + extra, capacity_ + capacity_ / 2);
    void* grown = nullptr;
    if (posix_memalign(&grown, kAlignment, wanted) != 0) throw std::bad_alloc();
    if (size_ > 0) std::memcpy(grown, data_, size_);
    std::free(data_);
    data_ = static_cast<char*>(grown);
    capacity_ = wanted;
  }
  return data_ + size_;
}

void ByteBuffer::Append(const char* bytes, size_t count) {
  if (count == 0) return;
  std::memcpy(Reserve(count), bytes, count);
  size_ += count;
}

InputFiles::InputFiles(const std::vector<std::string>& names) {
  const std::vector<std::string> inputs = names.empty() ? std::vector<std::string>{"-"} : names;
  bool sizes_known = true;
  try {
    for (const std::string& name : inputs) {
      const int fd = name == "-" ? STDIN_FILENO : open(name.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0) Fail(kIoError, "cannot open input file " + name + ": " + std::strerror(errno));
      struct stat file {};
      const bool known = fstat(fd, &file) == 0;
      const bool regular = known && S_ISREG(file.st_mode);
      files_.push_back({name, fd, regular, regular ? static_cast<uint64_t>(file.st_size) : 0});
      if (known && S_ISDIR(file.st_mode))
        Fail(kIoError, "cannot read input file " + name + ": " + std::strerror(EISDIR));
      if (regular) {
        total_bytes_ += static_cast<uint64_t>(file.st_size);
      } else {
        sizes_known = false;
      }
    }
  } catch (...) {
    for (const InputFile& file : files_) {
      if (file.fd != STDIN_FILENO) close(file.fd);
    }
    throw;
  }
  if (!sizes_known) total_bytes_ = 0;
}

InputFiles::~InputFiles() {
  for (const InputFile& file : files_) {
    if (file.fd != STDIN_FILENO) close(file.fd);
  }
}

LineReader::LineReader(const std::vector<InputFile>& files, size_t batch_bytes)
    : files_(files), batch_bytes_(std::max<size_t>(batch_bytes, 1)) {}

bool LineReader::Next(LineBatch* batch) {
  while (file_ < files_.size()) {
    const InputFile& input = files_[file_];
    if (!input.regular) {
      if (NextFromStream(input, batch)) return true;
    } else if (offset_ < input.size) {
      batch->file = file_;
      batch->range_of = &input;
      batch->range_begin = offset_;
      batch->range_end = input.size - offset_ > batch_bytes_ ? offset_ + batch_bytes_ : input.size;
      batch->consumed = batch->range_end - batch->range_begin;
      offset_ = batch->range_end;
      return true;
    }
    ++file_;
    offset_ = 0;
  }
  return false;
}

// The next lines of a pipe or another file that is read in order; false at
// its end.
bool LineReader::NextFromStream(const InputFile& input, LineBatch* batch) {
  ByteBuffer& lines = batch->lines;
  batch->range_of = nullptr;
  batch->start = 0;
  batch->cut_at = kNotCut;
  lines.Resize(0);
  lines.Append(rest_.data(), rest_.size());
  rest_.Resize(0);
  // The end of the last line in `lines`, searched for only in new bytes, so
  // that a long line is not scanned again at every read.
  const char* last_end = nullptr;
  while (last_end == nullptr) {
    const size_t want =
        std::max(kMinRead, batch_bytes_ > lines.size() ? batch_bytes_ - lines.size() : 0);
    char* at = lines.Reserve(want + 1);
    const ssize_t got = read(input.fd, at, want);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0)
      Fail(kIoError, "cannot read input file " + input.name + ": " + std::strerror(errno));
    if (got == 0) {
      // Its end: the last line, if any, needs no line feed.
      if (lines.empty()) return false;
      batch->file = file_;
      batch->consumed = lines.size();
      if (lines.data()[lines.size() - 1] != '\n') lines.Append("\n", 1);
      lines.Terminate();
      return true;
    }
    lines.Resize(lines.size() + static_cast<size_t>(got));
    last_end = static_cast<const char*>(memrchr(at, '\n', static_cast<size_t>(got)));
  }
  // Whole lines, as soon as a read gives some: a pipe gives what it has, so
  // a live capture's lines come out as they arrive.
  const size_t whole = static_cast<size_t>(last_end - lines.data()) + 1;
  rest_.Append(lines.data() + whole, lines.size() - whole);
  lines.Resize(whole);
  lines.Terminate();
  batch->file = file_;
  batch->consumed = whole;
  return true;
}

namespace {

// Appends bytes [offset, offset + count) of the file, fewer when it ends
// before; returns how many.
size_t ReadAt(const InputFile& input, uint64_t offset, size_t count, ByteBuffer* out) {
  char* at = out->Reserve(count + 1);
  size_t got = 0;
  while (got < count) {
    const ssize_t n = pread(input.fd, at + got, count - got, static_cast<off_t>(offset + got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) Fail(kIoError, "cannot read input file " + input.name + ": " + std::strerror(errno));
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  out->Resize(out->size() + got);
  return got;
}

// Every read of a range stays within the size the file had at the start,
// so a short one means the file was cut since: the batch keeps its whole
// lines, not the cut one, and says where the file ended.
void KeepWholeLines(LineBatch* batch, uint64_t file_end) {
  ByteBuffer& lines = batch->lines;
  batch->cut_at = file_end;
  const char* first = lines.data() + batch->start;
  const void* last_feed =
      lines.size() > batch->start ? memrchr(first, '\n', lines.size() - batch->start) : nullptr;
  if (last_feed == nullptr) {
    batch->start = 0;
    lines.Resize(0);
  } else {
    lines.Resize(static_cast<size_t>(static_cast<const char*>(last_feed) - lines.data()) + 1);
  }
  lines.Terminate();
}

}  // namespace

void ReadRange(LineBatch* batch) {
  const InputFile& input = *batch->range_of;
  ByteBuffer& lines = batch->lines;
  lines.Resize(0);
  lines.Reserve(static_cast<size_t>(batch->range_end - batch->range_begin) + kTailRoom);
  batch->start = 0;
  batch->range_of = nullptr;
  batch->cut_at = kNotCut;
  uint64_t end = batch->range_begin;
  // A line starts where the file does or after a line feed; the first one
  // of the range may start before it and then belongs to the range before.
  bool at_line_start = batch->range_begin == 0;
  if (!at_line_start) {
    end = batch->range_begin - 1;
    if (ReadAt(input, end, 1, &lines) == 0) return KeepWholeLines(batch, end);
    ++end;
    at_line_start = lines.data()[0] == '\n';
    lines.Resize(0);
  }
  const size_t count = static_cast<size_t>(batch->range_end - batch->range_begin);
  const size_t got = ReadAt(input, end, count, &lines);
  end += got;
  if (!at_line_start) {
    // Lines that start in the range start after a line feed in it (one
    // after its last byte starts the next range, and leaves this one empty).
    const void* line_feed = std::memchr(lines.data(), '\n', lines.size());
    if (line_feed == nullptr) {
      lines.Resize(0);
      if (got < count) return KeepWholeLines(batch, end);
      return;
    }
    batch->start = static_cast<size_t>(static_cast<const char*>(line_feed) - lines.data()) + 1;
  }
  if (got < count) return KeepWholeLines(batch, end);
  // The last line may end after the range, up to the file's size. Most of
  // it is usually short: read a little, then twice as much each time.
  size_t chunk = kFirstTailRead;
  while (!lines.empty() && lines.data()[lines.size() - 1] != '\n' && end < input.size) {
    const size_t before = lines.size();
    const size_t want = static_cast<size_t>(std::min<uint64_t>(chunk, input.size - end));
    const size_t tail = ReadAt(input, end, want, &lines);
    chunk = std::min(2 * chunk, kMaxTailRead);
    end += tail;
    const void* line_feed = std::memchr(lines.data() + before, '\n', tail);
    if (line_feed != nullptr) {
      lines.Resize(static_cast<size_t>(static_cast<const char*>(line_feed) - lines.data()) + 1);
    } else if (tail < want) {
      return KeepWholeLines(batch, end);
    }
  }
  if (lines.size() > batch->start && lines.data()[lines.size() - 1] != '\n') lines.Append("\n", 1);
  lines.Terminate();
}

}  // namespace payload
