// Lines mode's input: the files, read in batches of whole lines.
//
// A line ends at a line feed; a carriage return just before it belongs to
// the line break (CR LF), any other is part of the line. The last line of a
// file needs no line feed, and a file that ends with one has no empty line
// after it. Lines have no length limit: a batch grows to hold a long one.
#ifndef VANDREL_TOOLS_PAYLOAD_LINE_READER_H
#define VANDREL_TOOLS_PAYLOAD_LINE_READER_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace payload {

// A growable byte buffer that does not fill what it allocates (a batch is
// read into it right away). Throws std::bad_alloc when it cannot grow.
//
// Its bytes start on a page, as a range of a file does: the kernel copies a
// read from a page's start much faster into a page than into a buffer that
// malloc starts 16 bytes in, where the destination sits just past the
// source's place in a page (docs/benchmarks.md has the figures).
class ByteBuffer {
 public:
  ByteBuffer() = default;
  ByteBuffer(const ByteBuffer&) = delete;
  ByteBuffer& operator=(const ByteBuffer&) = delete;
  ~ByteBuffer();

  char* data() { return data_; }
  const char* data() const { return data_; }
  size_t size() const { return size_; }
  size_t capacity() const { return capacity_; }
  void Release();  // empty, holding nothing
  bool empty() const { return size_ == 0; }
  // Room for `extra` more bytes after size(); returns where they go.
  char* Reserve(size_t extra);
  void Resize(size_t size) { size_ = size; }  // within what Reserve made room for
  void Append(const char* bytes, size_t count);
  // Writes a zero byte after the content, not counted in size(): the
  // content can then be read as a C string.
  void Terminate() { *Reserve(1) = '\0'; }

 private:
  static constexpr size_t kAlignment = 4096;

  char* data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

struct InputFile {
  std::string name;  // as given; "-" for standard input
  int fd;
  // A regular file is read in ranges by the threads that work on them, up
  // to the size it had when it was opened; anything else (a pipe) by one
  // thread, in order, to its end.
  bool regular;
  uint64_t size;
};

// Opens every input up front, so that a missing one fails the run before
// anything is written. No names: standard input.
class InputFiles {
 public:
  explicit InputFiles(const std::vector<std::string>& names);
  InputFiles(const InputFiles&) = delete;
  InputFiles& operator=(const InputFiles&) = delete;
  ~InputFiles();

  const std::vector<InputFile>& files() const { return files_; }
  // The sum of their sizes when all are regular files, otherwise 0.
  uint64_t total_bytes() const { return total_bytes_; }

 private:
  std::vector<InputFile> files_;
  uint64_t total_bytes_ = 0;
};

// Whole lines of one input file, each ending in a line feed (one is added
// after a last line that has none), followed by a zero byte: they are
// lines[start, lines.size()).
//
// A batch of a regular file is first only a range of it: ReadRange then
// reads the lines that start in the range (the last may end after it), so
// that each line belongs to exactly one range and the threads that work on
// the batches also read them.
//
// A file that is cut while it is read ends before the size it had at the
// start: the batch that meets its end keeps the whole lines before it, not
// the cut one, and sets cut_at to where the file ended.
constexpr uint64_t kNotCut = UINT64_MAX;

struct LineBatch {
  ByteBuffer lines;
  size_t start = 0;
  size_t file = 0;                      // index into InputFiles::files()
  uint64_t consumed = 0;                // bytes of the file this batch stands for
  const InputFile* range_of = nullptr;  // set while it is a range to read
  uint64_t range_begin = 0;
  uint64_t range_end = 0;
  uint64_t cut_at = kNotCut;  // the bytes the file had when a read met its end
};

// Reads the lines of a batch that is a range; throws a Failure (kIoError)
// when the file cannot be read, and sets cut_at when it ends too soon.
void ReadRange(LineBatch* batch);

class LineReader {
 public:
  // `batch_bytes`: about how much one batch holds (more for a long line).
  LineReader(const std::vector<InputFile>& files, size_t batch_bytes);

  // Fills the batch with the next lines, or the next range of a regular
  // file; false after the last one. A read error throws a Failure
  // (kIoError).
  bool Next(LineBatch* batch);

 private:
  bool NextFromStream(const InputFile& input, LineBatch* batch);

  const std::vector<InputFile>& files_;
  const size_t batch_bytes_;
  size_t file_ = 0;
  uint64_t offset_ = 0;  // of the next range of a regular file
  ByteBuffer rest_;      // the start of a line that the last batch did not end
};

}  // namespace payload

#endif  // VANDREL_TOOLS_PAYLOAD_LINE_READER_H
