#include "lines_mode.h"

#include <sched.h>

#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "file_io.h"
#include "item_codec.h"
#include "status.h"
#include "utf8.h"

namespace payload {
namespace {

struct FailedLine {
  uint64_t index;  // within the batch
  size_t offset;   // in the batch's output, where its (empty) result is
  std::string reason;
};

struct Batch {
  LineBatch input;
  std::string output;
  std::vector<FailedLine> failures;
  uint64_t lines = 0;
  std::string fatal;  // set when it could not be read or memory ran out: the run ends here
  bool done = false;  // guarded by the pipeline's lock

  // Gives back what a long line made it hold, so that spare batches keep
  // only about their usual size.
  void Trim(size_t batch_bytes) {
    if (input.lines.capacity() > 4 * batch_bytes) input.lines.Release();
    if (output.capacity() > 8 * batch_bytes) std::string().swap(output);
  }
};

bool IsBlankLine(const char* line, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    if (line[i] != ' ' && line[i] != '\t' && line[i] != '\r') return false;
  }
  return true;
}

// Turns a batch's lines into its output; one per thread, for its codec.
class BatchWorker {
 public:
  BatchWorker(const LinesSettings& settings, const std::string& key)
      : open_(settings.command == Command::kOpen),
        batch_bytes_(settings.batch_bytes),
        codec_(key, settings.envelope) {}

  void Process(Batch* batch) {
    batch->output.clear();
    batch->failures.clear();
    batch->fatal.clear();
    batch->lines = 0;
    try {
      // An output grows to about half its input (open) or twice it (seal).
      // Room for a batch's worth from the start spares the doublings: each
      // copies, and a large block that is freed is unmapped, which stalls
      // every thread of the process.
      if (batch->output.capacity() < batch_bytes_) batch->output.reserve(batch_bytes_);
      if (batch->input.range_of != nullptr) ReadRange(&batch->input);
      ProcessLines(batch);
    } catch (const Failure& failure) {
      batch->fatal = failure.message;
    } catch (const std::bad_alloc&) {
      batch->fatal = "out of memory";
    }
  }

 private:
  void ProcessLines(Batch* batch) {
    std::string& out = batch->output;
    char* line = batch->input.lines.data() + batch->input.start;
    char* const end = batch->input.lines.data() + batch->input.lines.size();
    uint64_t index = 0;
    while (line < end) {
      // One scan finds the end of the line and any zero byte in it (the
      // batch ends with a zero byte, after its last line feed).
      char* line_feed = strchrnul(line, '\n');
      const bool holds_zero = *line_feed == '\0';
      if (holds_zero) {
        line_feed =
            static_cast<char*>(std::memchr(line_feed, '\n', static_cast<size_t>(end - line_feed)));
      }
      size_t length = static_cast<size_t>(line_feed - line);
      if (length > 0 && line[length - 1] == '\r') --length;
      // An empty line (for open, one of blanks too) gives an empty line.
      const bool empty = open_ ? IsBlankLine(line, length) : length == 0;
      if (!empty) {
        ItemResult result = open_ ? codec_.OpenLine(line, length, holds_zero, &out)
                                  : codec_.Seal(line, length, &out);
        if (result.status == kIoError) {
          batch->fatal = std::move(result.reason);
          return;
        }
        if (!result.ok()) batch->failures.push_back({index, out.size(), std::move(result.reason)});
      }
      out += '\n';
      ++index;
      line = line_feed + 1;
    }
    batch->lines = index;
  }

  const bool open_;
  const size_t batch_bytes_;
  ItemCodec codec_;
};

// A JSON string literal of the text; bytes that are not UTF-8 become U+FFFD.
std::string JsonQuoted(const std::string& text) {
  std::string out = "\"";
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const size_t size = text.size();
  for (size_t i = 0; i < size;) {
    const unsigned c = s[i];
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
      ++i;
    } else if (c < 0x20 || c == 0x7f) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", c);
      out += escape;
      ++i;
    } else if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
    } else {
      const size_t length = Utf8SequenceLength(s + i, size - i);
      if (length == 0) {
        out += "\\ufffd";
        ++i;
      } else {
        out.append(text, i, length);
        i += length;
      }
    }
  }
  return out + "\"";
}

// Writes finished batches, in input order: their output with the failed
// lines' reports, and the counts.
class BatchWriter {
 public:
  BatchWriter(const LinesSettings& settings, const InputFiles& inputs, int out_fd,
              ProgressLine& progress)
      : json_errors_(settings.json_errors), inputs_(inputs), out_fd_(out_fd), progress_(progress) {}

  void Write(const Batch& batch) {
    if (!batch.fatal.empty()) Fail(kIoError, batch.fatal);
    if (batch.input.file != file_) {
      file_ = batch.input.file;
      line_base_ = 0;
    }
    if (batch.failures.empty()) {
      WriteOut(out_fd_, batch.output.data(), batch.output.size());
    } else {
      WriteWithFailures(batch);
    }
    line_base_ += batch.lines;
    summary_.lines += batch.lines;
    summary_.failed += batch.failures.size();
    progress_.Add(batch.lines, batch.failures.size(), batch.input.consumed);
    if (batch.input.cut_at != kNotCut) FailCut(batch.input.cut_at);
  }

  const LinesSummary& summary() const { return summary_; }

 private:
  // Where line `line` of the current file is, for a message.
  std::string Where(uint64_t line) const {
    const std::string& name = inputs_.files()[file_].name;
    return name == "-" ? "line " + std::to_string(line) : name + ":" + std::to_string(line);
  }

  // The file ended before the size it had at the start: the lines before
  // the one it ended in are written, that one and the rest are not.
  [[noreturn]] void FailCut(uint64_t file_end) const {
    Fail(kInputCut,
         Where(line_base_ + 1) + ": the input file ended here, after " + std::to_string(file_end) +
             " of the " + std::to_string(inputs_.files()[file_].size) +
             " bytes it had at the start (was it cut while being read?); this line and the lines "
             "after it are not written");
  }

  void WriteWithFailures(const Batch& batch) {
    const std::string& name = inputs_.files()[file_].name;
    std::string messages;
    scratch_.clear();
    size_t from = 0;
    for (const FailedLine& failed : batch.failures) {
      const uint64_t line = line_base_ + failed.index + 1;
      messages += "vandrel-payload: " + Where(line) + ": " + failed.reason + "\n";
      if (json_errors_) {
        scratch_.append(batch.output, from, failed.offset - from);
        scratch_ += "{\"file\":" + JsonQuoted(name) + ",\"line\":" + std::to_string(line) +
                    ",\"error\":" + JsonQuoted(failed.reason) + "}";
        from = failed.offset;
      }
    }
    if (json_errors_) {
      scratch_.append(batch.output, from, std::string::npos);
      WriteOut(out_fd_, scratch_.data(), scratch_.size());
    } else {
      WriteOut(out_fd_, batch.output.data(), batch.output.size());
    }
    progress_.Message(messages);
  }

  const bool json_errors_;
  const InputFiles& inputs_;
  const int out_fd_;
  ProgressLine& progress_;
  size_t file_ = 0;
  uint64_t line_base_ = 0;  // lines of file_ before this batch
  std::string scratch_;
  LinesSummary summary_;
};

// `jobs` threads, each of which takes the next batch (the reader of a pipe
// reads it then, one thread at a time; a regular file's threads read their
// own ranges), opens or seals it, and marks it done. The thread that marks
// the first unwritten batch done writes it and every batch done after it,
// so the output keeps the input's order with no thread of its own; at most
// a few batches per thread are in flight, which bounds the memory. A thread
// waits only when that many are in flight: on a virtual machine a wake-up
// costs as much as a few items.
class Pipeline {
 public:
  Pipeline(const LinesSettings& settings, const std::string& key, LineReader& reader,
           BatchWriter& writer)
      : settings_(settings),
        key_(key),
        reader_(reader),
        writer_(writer),
        max_batches_(4 * settings.jobs) {}

  void Run() {
    std::vector<std::thread> threads;
    try {
      for (unsigned i = 0; i < settings_.jobs; ++i) threads.emplace_back(&Pipeline::Work, this);
    } catch (...) {
      Stop(std::current_exception());
    }
    for (std::thread& thread : threads) thread.join();
    if (failure_) std::rethrow_exception(failure_);
  }

 private:
  void Work() {
    try {
      BatchWorker worker(settings_, key_);
      while (Batch* batch = Take()) {
        worker.Process(batch);
        Finish(batch);
      }
    } catch (...) {
      Stop(std::current_exception());
    }
  }

  // The next batch, in the input's order, or null at the end of the input
  // or of the run.
  Batch* Take() {
    Batch* batch = nullptr;
    {
      std::unique_lock<std::mutex> hold(mutex_);
      ++waiting_;
      slot_free_.wait(hold, [this] {
        return stopped_ || input_done_ || !spare_.empty() || batches_.size() < max_batches_;
      });
      --waiting_;
      if (stopped_ || input_done_) return nullptr;
      if (spare_.empty()) {
        batches_.push_back(std::make_unique<Batch>());
        spare_.push_back(batches_.back().get());
      }
      batch = spare_.back();
      spare_.pop_back();
    }
    // One reader at a time, and a batch joins the order as it is read. The
    // state's lock is not held meanwhile: a pipe's read may wait for its
    // writer, and the batches done before must still be written.
    const std::lock_guard<std::mutex> reading(read_mutex_);
    const bool more = !input_done_seen_ && reader_.Next(&batch->input);
    const std::lock_guard<std::mutex> hold(mutex_);
    if (!more) {
      input_done_seen_ = true;
      input_done_ = true;
      spare_.push_back(batch);
      slot_free_.notify_all();  // the threads that wait for a batch are done too
      return nullptr;
    }
    batch->done = false;
    in_order_.push_back(batch);
    return batch;
  }

  // Marks the batch done, and writes the done batches at the head of the
  // order unless another thread does already.
  void Finish(Batch* batch) {
    std::unique_lock<std::mutex> hold(mutex_);
    batch->done = true;
    if (writing_ || stopped_) return;
    writing_ = true;
    while (!stopped_ && !in_order_.empty() && in_order_.front()->done) {
      Batch* first = in_order_.front();
      in_order_.pop_front();
      hold.unlock();
      try {
        writer_.Write(*first);
        first->Trim(settings_.batch_bytes);
      } catch (...) {
        // Stopped before the lock is let go: another thread's Finish must
        // not write the batches after a failed one, nor end the run with
        // their failure instead of this one.
        hold.lock();
        writing_ = false;
        StopHeld(std::current_exception());
        return;
      }
      hold.lock();
      spare_.push_back(first);
      if (waiting_ > 0) slot_free_.notify_one();
    }
    writing_ = false;
  }

  // The first failure ends the run; every thread sees it at its next step.
  void Stop(std::exception_ptr failure) {
    const std::lock_guard<std::mutex> hold(mutex_);
    StopHeld(std::move(failure));
  }

  // Stop, with mutex_ held.
  void StopHeld(std::exception_ptr failure) {
    if (!failure_) failure_ = std::move(failure);
    stopped_ = true;
    slot_free_.notify_all();
  }

  const LinesSettings& settings_;
  const std::string& key_;
  LineReader& reader_;
  BatchWriter& writer_;
  const size_t max_batches_;

  std::mutex read_mutex_;              // the reader, and input_done_seen_
  bool input_done_seen_ = false;       // the reader gave its last batch
  std::mutex mutex_;                   // all below
  std::condition_variable slot_free_;  // a batch is spare again, or the run ends
  std::vector<std::unique_ptr<Batch>> batches_;
  std::vector<Batch*> spare_;
  std::deque<Batch*> in_order_;  // read, not yet written, in input order
  unsigned waiting_ = 0;         // threads waiting on slot_free_
  bool writing_ = false;         // a thread is writing the head of in_order_
  bool input_done_ = false;
  bool stopped_ = false;
  std::exception_ptr failure_;
};

}  // namespace

LinesSummary RunLines(const LinesSettings& settings, const std::string& key,
                      const InputFiles& inputs, int out_fd, ProgressLine& progress) {
  try {
    LineReader reader(inputs.files(), settings.batch_bytes);
    BatchWriter writer(settings, inputs, out_fd, progress);
    if (settings.jobs <= 1) {
      // One thread does it all: no hand-over between threads.
      Batch batch;
      BatchWorker worker(settings, key);
      while (reader.Next(&batch.input)) {
        worker.Process(&batch);
        writer.Write(batch);
        batch.Trim(settings.batch_bytes);
      }
    } else {
      Pipeline(settings, key, reader, writer).Run();
    }
    return writer.summary();
  } catch (const std::bad_alloc&) {
    Fail(kIoError, "out of memory");
  } catch (const std::system_error& error) {
    Fail(kIoError, std::string("cannot start a thread: ") + error.what());
  }
}

unsigned CoreCount() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
    return static_cast<unsigned>(CPU_COUNT(&set));
  const unsigned cores = std::thread::hardware_concurrency();
  return cores > 0 ? cores : 1;
}

}  // namespace payload
