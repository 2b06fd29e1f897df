// The side-by-side summary printed after a run: each benchmark is named
// "<group>/<impl>" with the input size as its one argument, and reports
// bytes per second; pairs name which impl is compared with which, goals the
// ratio a pair must reach at one size.
#ifndef VANDREL_BENCH_SUMMARY_H
#define VANDREL_BENCH_SUMMARY_H

#include <benchmark/benchmark.h>

#include <cstdint>
#include <iosfwd>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace bench {

// Ours against a reference, throughput ratio ours / reference.
struct Pair {
  std::string group;
  std::string ours;
  std::string reference;
};

// A row without a reference, shown for where the time goes.
struct Solo {
  std::string group;
  std::string impl;
};

struct Goal {
  Pair pair;
  int64_t size;
  double min_ratio;
};

// Collects the throughput of every run (the median when the run is
// repeated) and prints the pairs and goals after the usual console output.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override;

  // Prints the table of every pair with both throughputs and the ratio,
  // the steps without a reference, the heap allocations per call where
  // counted, then each goal (and each steady-allocation goal) as met or
  // missed. Returns the number of goals missed.
  int PrintSummary(std::ostream& out, const std::string& heading) const;

 private:
  using Key = std::tuple<std::string, std::string, int64_t>;  // group, impl, size
  struct Figure {
    double bytes_per_second;
    double ns_per_call;
  };
  // one entry per repetition
  std::map<Key, std::vector<Figure>> samples_;
  // medians reported as aggregates (--benchmark_report_aggregates_only)
  std::map<Key, Figure> medians_;
  // the counter "allocs" (heap allocations per call), where a run sets it
  std::map<Key, double> allocations_;

  bool Find(const Key& key, Figure* figure) const;
  bool Throughput(const Key& key, double* bytes_per_second) const;
};

// Registered by the benchmark files for the summary (before the run).
void AddPair(const Pair& pair);
void AddGoal(const Goal& goal);
void AddSolo(const Solo& solo);
// A goal of its own: the heap allocations per call of this row are the same
// at every size it ran.
void AddSteadyAllocations(const Solo& row);
const std::vector<Pair>& Pairs();
const std::vector<Goal>& Goals();
const std::vector<Solo>& Solos();
const std::vector<Solo>& SteadyAllocations();

}  // namespace bench

#endif  // VANDREL_BENCH_SUMMARY_H
