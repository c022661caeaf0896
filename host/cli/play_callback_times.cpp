/*
 * Reads percentiles from a histogram of callback times kept in one-microsecond bins.
 */
#include "host/cli/play_callback_times.h"

#include <cmath>

namespace orvo_cli {

int64_t CallbackTimes::PercentileMicroseconds(double fraction) const {
  if (total_ == 0) return 0;
  // For example, fraction 0.99 over 200 callbacks wants the first bin where the running count
  // reaches 198.
  const auto wanted = static_cast<int64_t>(std::ceil(fraction * static_cast<double>(total_)));
  int64_t seen = 0;
  for (int64_t us = 0; us <= kBins; ++us) {
    seen += counts_[static_cast<size_t>(us)];
    if (seen >= wanted && seen > 0) return us;
  }
  return kBins;
}

}  // namespace orvo_cli
