/*
 * Gathers benchmark figures while the runs are reported, then prints them as Markdown tables
 * followed by a list of goals. Registration fills static lists with the rows wanted, ReportRuns
 * files what was measured under group, impl and size, and PrintSummary joins the two through Find.
 * Registration and runs therefore both come before PrintSummary. A registered row with no figures
 * is skipped, not reported as a failure. Nothing here locks the lists or maps.
 */
#include "summary.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <set>

namespace bench {
namespace {

// A static inside a function is built on the first call, so static initialisers in other source
// files can register before main, in whatever order they run.
std::vector<Pair>& PairList() {
  static std::vector<Pair> pairs;
  return pairs;
}

std::vector<Goal>& GoalList() {
  static std::vector<Goal> goals;
  return goals;
}

std::vector<Solo>& SteadyList() {
  static std::vector<Solo> rows;
  return rows;
}

std::vector<Solo>& SoloList() {
  static std::vector<Solo> solos;
  return solos;
}

// Takes a copy, so sorting leaves the caller's list as it was. The list must hold at least one
// value, which Find checks first. An even count averages the middle two: 4, 1, 3, 2 gives 2.5.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Megabytes are decimal: 250000000 bytes per second prints as 250.
std::string Rate(double bytes_per_second) {
  char text[32];
  std::snprintf(text, sizeof text, "%.0f", bytes_per_second / 1e6);
  return text;
}

std::string Ratio(double ratio) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2fx", ratio);
  return text;
}

std::string Micros(double nanoseconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", nanoseconds / 1e3);
  return text;
}

// The adjusted time is in the run's own unit and the multiplier is that unit's count per second,
// so 2 ms gives 2 * 1e9 / 1e3 = 2000000 ns.
double Nanoseconds(const benchmark::BenchmarkReporter::Run& run) {
  return run.GetAdjustedRealTime() * 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit);
}

}  // namespace

void AddPair(const Pair& pair) { PairList().push_back(pair); }
void AddGoal(const Goal& goal) { GoalList().push_back(goal); }
void AddSolo(const Solo& solo) { SoloList().push_back(solo); }
void AddSteadyAllocations(const Solo& row) { SteadyList().push_back(row); }
const std::vector<Solo>& SteadyAllocations() { return SteadyList(); }
const std::vector<Pair>& Pairs() { return PairList(); }
const std::vector<Goal>& Goals() { return GoalList(); }
const std::vector<Solo>& Solos() { return SoloList(); }

void SummaryReporter::ReportRuns(const std::vector<Run>& runs) {
  ConsoleReporter::ReportRuns(runs);
  for (const Run& run : runs) {
    if (run.error_occurred) continue;
    const std::string& name = run.run_name.function_name;  // "<group>/<impl>"
    const std::size_t slash = name.find('/');
    // Names that don't follow the group/impl form, or that have no argument, still reach the
    // console but not the summary.
    if (slash == std::string::npos || run.run_name.args.empty()) continue;
    const auto counter = run.counters.find("bytes_per_second");
    if (counter == run.counters.end()) continue;
    // "cbc/ours" with argument "64" is filed as {cbc, ours, 64}. The argument must begin with a
    // number, or stoll throws.
    const Key key{name.substr(0, slash), name.substr(slash + 1), std::stoll(run.run_name.args)};
    const Figure figure{counter->second.value, Nanoseconds(run)};
    const auto allocs = run.counters.find("allocs");
    // Aggregates such as the standard deviation carry the counters too, but theirs is not a count
    // per call. One value is kept per key, so a median reported after its repetitions replaces
    // theirs.
    const bool counted = run.run_type != Run::RT_Aggregate || run.aggregate_name == "median";
    if (allocs != run.counters.end() && counted) allocations_[key] = allocs->second.value;
    if (run.run_type == Run::RT_Aggregate) {
      if (run.aggregate_name == "median") medians_[key] = figure;
    } else {
      samples_[key].push_back(figure);
    }
  }
}

// A reported median wins over one worked out from the samples. On false, *figure is left
// untouched.
bool SummaryReporter::Find(const Key& key, Figure* figure) const {
  if (const auto m = medians_.find(key); m != medians_.end()) {
    *figure = m->second;
    return true;
  }
  const auto s = samples_.find(key);
  if (s == samples_.end() || s->second.empty()) return false;
  // Rates and times are sorted apart, so the two medians may come from different repetitions.
  std::vector<double> rates;
  std::vector<double> times;
  for (const Figure& f : s->second) {
    rates.push_back(f.bytes_per_second);
    times.push_back(f.ns_per_call);
  }
  *figure = {Median(rates), Median(times)};
  return true;
}

bool SummaryReporter::Throughput(const Key& key, double* bytes_per_second) const {
  Figure figure{};
  if (!Find(key, &figure)) return false;
  *bytes_per_second = figure.bytes_per_second;
  return true;
}

int SummaryReporter::PrintSummary(std::ostream& out, const std::string& heading) const {
  // Sizes come from both maps, because samples_ stays empty when only aggregates are reported. The
  // set drops duplicates and puts the rows in ascending order.
  std::set<int64_t> sizes;
  for (const auto& entry : samples_) sizes.insert(std::get<2>(entry.first));
  for (const auto& entry : medians_) sizes.insert(std::get<2>(entry.first));

  out << "\n"
      << heading << "\n\n"
      << "| operation | bytes | ours | MB/s | reference | MB/s | ours/reference |\n"
      << "|---|---:|---|---:|---|---:|---:|\n";
  for (const Pair& pair : Pairs()) {
    for (const int64_t size : sizes) {
      double ours = 0;
      double reference = 0;
      if (!Throughput({pair.group, pair.ours, size}, &ours) ||
          !Throughput({pair.group, pair.reference, size}, &reference)) {
        continue;
      }
      out << "| " << pair.group << " | " << size << " | " << pair.ours << " | " << Rate(ours)
          << " | " << pair.reference << " | " << Rate(reference) << " | " << Ratio(ours / reference)
          << " |\n";
    }
  }

  // The heading waits for the first row found, so a run without such steps prints no empty table.
  bool solo_heading = false;
  for (const Solo& solo : Solos()) {
    for (const int64_t size : sizes) {
      Figure figure{};
      if (!Find({solo.group, solo.impl, size}, &figure)) continue;
      if (!solo_heading) {
        out << "\n| step | request bytes | impl | MB/s | us per call |\n|---|---:|---|---:|---:|\n";
        solo_heading = true;
      }
      out << "| " << solo.group << " | " << size << " | " << solo.impl << " | "
          << Rate(figure.bytes_per_second) << " | " << Micros(figure.ns_per_call) << " |\n";
    }
  }

  if (!allocations_.empty()) {
    out << "\n| step | request bytes | impl | heap allocations per call |\n|---|---:|---|---:|\n";
    for (const auto& [key, count] : allocations_) {
      char text[32];
      std::snprintf(text, sizeof text, "%.1f", count);
      out << "| " << std::get<0>(key) << " | " << std::get<2>(key) << " | " << std::get<1>(key)
          << " | " << text << " |\n";
    }
  }

  int missed = 0;
  bool any = false;
  for (const Goal& goal : Goals()) {
    double ours = 0;
    double reference = 0;
    // A goal with either side unmeasured, as when a filter left it out, is neither printed nor
    // counted as missed.
    if (!Throughput({goal.pair.group, goal.pair.ours, goal.size}, &ours) ||
        !Throughput({goal.pair.group, goal.pair.reference, goal.size}, &reference)) {
      continue;
    }
    if (!any) out << "\nGoals:\n";
    any = true;
    const double ratio = ours / reference;
    // The unrounded ratio decides: 1.996 against a goal of 2 prints as 2.00x and is still missed.
    const bool met = ratio >= goal.min_ratio;
    if (!met) ++missed;
    out << "  " << (met ? "met   " : "MISSED") << " " << goal.pair.group << " at " << goal.size
        << " B: " << goal.pair.ours << "/" << goal.pair.reference << " = " << Ratio(ratio)
        << " (goal " << Ratio(goal.min_ratio) << ")\n";
  }
  for (const Solo& row : SteadyAllocations()) {
    std::string counts;
    // A negative value marks that no size has been seen yet, which relies on counts being zero or
    // more.
    double first = -1;
    bool steady = true;
    for (const auto& [key, count] : allocations_) {
      if (std::get<0>(key) != row.group || std::get<1>(key) != row.impl) continue;
      // As printed, to a tenth: what the first call grows, spread over a
      // run's calls, is not a call's allocation.
      const double tenths = std::round(count * 10);
      if (first < 0) first = tenths;
      // Each size is compared with the first one: 3.02 and 3.04 both round to 30 tenths and are
      // steady, while 3.04 and 3.06 give 30 and 31 and are not.
      steady = steady && tenths == first;
      char text[64];
      std::snprintf(text, sizeof text, "%s%.1f at %lld B", counts.empty() ? "" : ", ", count,
                    static_cast<long long>(std::get<2>(key)));
      counts += text;
    }
    // No counted run means no verdict, while a row that ran at a single size is met by itself.
    if (first < 0) continue;
    if (!any) out << "\nGoals:\n";
    any = true;
    if (!steady) ++missed;
    out << "  " << (steady ? "met   " : "MISSED") << " " << row.group << "/" << row.impl
        << ": heap allocations per call the same at every size (" << counts << ")\n";
  }
  return missed;
}

}  // namespace bench
