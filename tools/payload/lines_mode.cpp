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
      : open_(settings.command == Command::kOpen), codec_(key, settings.envelope) {}

  void Process(Batch* batch) {
    batch->output.clear();
    batch->failures.clear();
    batch->fatal.clear();
    batch->lines = 0;
    try {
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
        line_feed = static_cast<char*>(std::memchr(line_feed, '\n', static_cast<size_t>(end - line_feed)));
      }
      size_t length = static_cast<size_t>(line_feed - line);
      if (length > 0 && line[length - 1] == '\r') --length;
      // An empty line (for open, one of blanks too) gives an empty line.
      const bool empty = open_ ? IsBlankLine(line, length) : length == 0;
      if (!empty) {
        ItemResult result =
            open_ ? codec_.OpenLine(line, length, holds_zero, &out) : codec_.Seal(line, length, &out);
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
  BatchWriter(const LinesSettings& settings, const InputFiles& inputs, int out_fd, ProgressLine& progress)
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
  }

  const LinesSummary& summary() const { return summary_; }

 private:
  void WriteWithFailures(const Batch& batch) {
    const std::string& name = inputs_.files()[file_].name;
    std::string messages;
    scratch_.clear();
    size_t from = 0;
    for (const FailedLine& failed : batch.failures) {
      const uint64_t line = line_base_ + failed.index + 1;
      const std::string where = name == "-" ? "line " + std::to_string(line) : name + ":" + std::to_string(line);
      messages += "vandrel-payload: " + where + ": " + failed.reason + "\n";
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

// The caller's thread hands out batches (it reads those of a pipe, the
// workers read the ranges of a regular file), `jobs` threads read, open or
// seal them, one thread writes them; batches wait for their turn to be
// written, so the output keeps the input's order, and at most a few per
// thread are in flight (enough that one slow thread does not stall the
// others at once). A thread is woken only when it waits for what just
// happened: on a virtual machine a wake-up costs as much as a few items.
class Pipeline {
 public:
  Pipeline(const LinesSettings& settings, const std::string& key, BatchWriter& writer)
      : settings_(settings), key_(key), writer_(writer), max_batches_(4 * settings.jobs) {}

  void Run(LineReader& reader) {
    std::vector<std::thread> threads;
    try {
      for (unsigned i = 0; i < settings_.jobs; ++i) threads.emplace_back(&Pipeline::Work, this);
      threads.emplace_back(&Pipeline::WriteInOrder, this);
      Read(reader);
    } catch (...) {
      Stop(std::current_exception());
    }
    {
      const std::lock_guard<std::mutex> hold(mutex_);
      input_done_ = true;
    }
    work_ready_.notify_all();
    batch_done_.notify_all();
    for (std::thread& thread : threads) thread.join();
    if (failure_) std::rethrow_exception(failure_);
  }

 private:
  void Read(LineReader& reader) {
    for (;;) {
      Batch* batch = nullptr;
      {
        std::unique_lock<std::mutex> hold(mutex_);
        reader_waits_ = true;
        slot_free_.wait(hold, [this] { return stopped_ || !spare_.empty() || batches_.size() < max_batches_; });
        reader_waits_ = false;
        if (stopped_) return;
        if (spare_.empty()) {
          batches_.push_back(std::make_unique<Batch>());
          spare_.push_back(batches_.back().get());
        }
        batch = spare_.back();
        spare_.pop_back();
      }
      if (!reader.Next(&batch->input)) {
        const std::lock_guard<std::mutex> hold(mutex_);
        spare_.push_back(batch);
        return;
      }
      bool wake = false;
      {
        const std::lock_guard<std::mutex> hold(mutex_);
        batch->done = false;
        todo_.push_back(batch);
        in_order_.push_back(batch);
        wake = idle_workers_ > 0;
      }
      if (wake) work_ready_.notify_one();
    }
  }

  void Work() {
    try {
      BatchWorker worker(settings_, key_);
      for (;;) {
        Batch* batch = nullptr;
        {
          std::unique_lock<std::mutex> hold(mutex_);
          ++idle_workers_;
          work_ready_.wait(hold, [this] { return stopped_ || !todo_.empty() || input_done_; });
          --idle_workers_;
          if (stopped_ || todo_.empty()) return;
          batch = todo_.front();
          todo_.pop_front();
        }
        worker.Process(batch);
        bool wake = false;
        {
          const std::lock_guard<std::mutex> hold(mutex_);
          batch->done = true;
          wake = writer_waits_ && in_order_.front() == batch;  // the writer waits for the first only
        }
        if (wake) batch_done_.notify_one();
      }
    } catch (...) {
      Stop(std::current_exception());
    }
  }

  void WriteInOrder() {
    try {
      for (;;) {
        Batch* batch = nullptr;
        {
          std::unique_lock<std::mutex> hold(mutex_);
          writer_waits_ = true;
          batch_done_.wait(hold, [this] {
            return stopped_ || (!in_order_.empty() && in_order_.front()->done) ||
                   (input_done_ && in_order_.empty());
          });
          writer_waits_ = false;
          if (stopped_ || in_order_.empty()) return;
          batch = in_order_.front();
          in_order_.pop_front();
        }
        writer_.Write(*batch);
        batch->Trim(settings_.batch_bytes);
        bool wake = false;
        {
          const std::lock_guard<std::mutex> hold(mutex_);
          spare_.push_back(batch);
          wake = reader_waits_;
        }
        if (wake) slot_free_.notify_one();
      }
    } catch (...) {
      Stop(std::current_exception());
    }
  }

  // The first failure ends the run; every thread sees it at its next wait.
  void Stop(std::exception_ptr failure) {
    {
      const std::lock_guard<std::mutex> hold(mutex_);
      if (!failure_) failure_ = failure;
      stopped_ = true;
    }
    work_ready_.notify_all();
    batch_done_.notify_all();
    slot_free_.notify_all();
  }

  const LinesSettings& settings_;
  const std::string& key_;
  BatchWriter& writer_;
  const size_t max_batches_;

  std::mutex mutex_;
  std::condition_variable work_ready_;  // todo_ has a batch, or the run ends
  std::condition_variable batch_done_;  // the first of in_order_ is done, or the run ends
  std::condition_variable slot_free_;   // a batch is spare again, or the run stops
  std::vector<std::unique_ptr<Batch>> batches_;
  std::vector<Batch*> spare_;
  std::deque<Batch*> todo_;      // read, not yet taken by a worker
  std::deque<Batch*> in_order_;  // read, not yet written, in input order
  unsigned idle_workers_ = 0;    // waiting on work_ready_
  bool writer_waits_ = false;    // on batch_done_
  bool reader_waits_ = false;    // on slot_free_
  bool input_done_ = false;
  bool stopped_ = false;
  std::exception_ptr failure_;
};

}  // namespace

LinesSummary RunLines(const LinesSettings& settings, const std::string& key, const InputFiles& inputs, int out_fd,
                      ProgressLine& progress) {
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
      Pipeline(settings, key, writer).Run(reader);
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
