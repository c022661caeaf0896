/*
 * Installs one shared flag-setting handler for each stop signal, clearing the flag on
 * construction, and restores the saved handlers on destruction.
 */
#include "host/cli/stop_signals.h"

namespace orvo_cli {

namespace {
volatile std::sig_atomic_t stopRequested = 0;
void OnStopSignal(int) { stopRequested = 1; }
}  // namespace

StopSignals::StopSignals() {
  stopRequested = 0;
  for (int i = 0; i < kCount; ++i) previous_[i] = std::signal(kSignals[i], OnStopSignal);
}

StopSignals::~StopSignals() {
  for (int i = 0; i < kCount; ++i) std::signal(kSignals[i], previous_[i]);
}

bool StopSignals::Requested() { return stopRequested != 0; }

}  // namespace orvo_cli
