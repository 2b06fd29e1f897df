// Lines mode: every input line is one item, every output line its result,
// in input order, whatever the number of threads.
#ifndef VANDREL_TOOLS_PAYLOAD_LINES_MODE_H
#define VANDREL_TOOLS_PAYLOAD_LINES_MODE_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "line_reader.h"
#include "options.h"
#include "progress_line.h"

namespace payload {

struct LinesSettings {
  Command command = Command::kOpen;
  bool envelope = false;
  bool json_errors = false;
  unsigned jobs = 1;
  // About how much input one batch holds; a few batches per thread are in
  // flight at once, which bounds the memory whatever the input's size.
  size_t batch_bytes = 256 * 1024;
};

struct LinesSummary {
  uint64_t lines = 0;
  uint64_t failed = 0;
};

// Runs over the inputs and writes the results to `out_fd`. A line that
// fails gives an empty output line (with json_errors, a JSON object naming
// its file, line and reason) and a message through progress.Message. Throws
// a Failure when an input cannot be read, the output cannot be written or
// memory runs out; then the output so far is whole lines, in order.
LinesSummary RunLines(const LinesSettings& settings, const std::string& key,
                      const InputFiles& inputs, int out_fd, ProgressLine& progress);

// The number of CPUs this process may run on.
unsigned CoreCount();

}  // namespace payload

#endif  // VANDREL_TOOLS_PAYLOAD_LINES_MODE_H
