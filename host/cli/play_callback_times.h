// How long the play command's process callback takes, period after period: a histogram of microseconds
// that the callback fills without allocating or locking, read once the client has stopped.
//
// Threads: Add on the audio thread only; the readers after it has stopped (jack_deactivate orders the two).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orvo_cli {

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

}  // namespace orvo_cli
