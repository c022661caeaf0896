#pragma once
// What the play command's process callback costs, period after period: histograms of microseconds and
// counters that the callback fills without allocating or locking, read once the client has stopped.
//
// Threads: Add on the audio thread only; the readers after it has stopped (jack_deactivate orders the two),
// except CallbacksThatWaited, which may be read at any time.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace OrvoCli {

class CallbackTimes {
 public:
  CallbackTimes() : counts_(kBins + 1, 0) {}

  void Add(int64_t nanoseconds) {
    const int64_t us = nanoseconds / 1000;
    ++counts_[static_cast<size_t>(us < kBins ? (us < 0 ? 0 : us) : kBins)];
    if (nanoseconds > maxNs_) maxNs_ = nanoseconds;
    ++total_;
  }

  int64_t Count() const { return total_; }
  int64_t MaxNanoseconds() const { return maxNs_; }
  // The smallest whole microsecond count that fraction (0..1) of the periods did not pass; kBins means
  // "kBins or more".
  int64_t PercentileMicroseconds(double fraction) const;

  static constexpr int64_t kBins = 100000;  // 100 ms, longer than any period a server offers

 private:
  std::vector<uint32_t> counts_;
  int64_t maxNs_ = 0;
  int64_t total_ = 0;
};

// One callback: how long it took on the wall clock and, when measured, how much CPU time its thread spent
// in it, the context switches it went through and the page faults it took. A voluntary switch means it
// waited (for a lock, say); an involuntary one means another thread took its CPU. Wall time beyond CPU
// time with no switch at all is time the CPU itself was taken away (by the virtual machine's host). CPU
// time includes interrupts served while the callback ran, unless the kernel accounts them apart.
struct CallbackCost {
  int64_t wallNs = 0;
  int64_t cpuNs = 0;
  long voluntary = 0;
  long involuntary = 0;
  long faults = 0;
};

class CallbackCosts {
 public:
  // Off the CPU for longer than this in one callback counts as a stall.
  static constexpr int64_t kStallNs = 100000;

  void Add(const CallbackCost& cost) {
    wall_.Add(cost.wallNs);
    cpu_.Add(cost.cpuNs);
    voluntary_ += cost.voluntary;
    involuntary_ += cost.involuntary;
    faults_ += cost.faults;
    if (cost.voluntary > 0) {
      waited_.fetch_add(1, std::memory_order_relaxed);
      if (cost.wallNs > longestWait_.wallNs) longestWait_ = cost;
    }
    if (cost.wallNs - cost.cpuNs > kStallNs) {
      ++stalls_;
      preemptedStalls_ += cost.involuntary > 0;
    }
    if (cost.wallNs > slowest_.wallNs) slowest_ = cost;
    if (cost.cpuNs > busiest_.cpuNs) busiest_ = cost;
  }

  const CallbackTimes& Wall() const { return wall_; }
  const CallbackTimes& Cpu() const { return cpu_; }
  int64_t VoluntarySwitches() const { return voluntary_; }
  int64_t InvoluntarySwitches() const { return involuntary_; }
  int64_t PageFaults() const { return faults_; }
  int64_t CallbacksThatWaited() const { return waited_.load(std::memory_order_relaxed); }
  // Callbacks whose wall time passed their CPU time by more than kStallNs, and how many of those had
  // another thread take their CPU.
  int64_t Stalls() const { return stalls_; }
  int64_t PreemptedStalls() const { return preemptedStalls_; }
  const CallbackCost& Slowest() const { return slowest_; }  // by wall time
  const CallbackCost& SlowestThatWaited() const { return longestWait_; }
  const CallbackCost& Busiest() const { return busiest_; }  // by CPU time

 private:
  CallbackTimes wall_, cpu_;
  int64_t voluntary_ = 0, involuntary_ = 0, faults_ = 0, stalls_ = 0, preemptedStalls_ = 0;
  std::atomic<int64_t> waited_{0};
  CallbackCost slowest_, longestWait_, busiest_;
};

}  // namespace OrvoCli
