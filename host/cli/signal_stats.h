// Level measurements for the summaries and the demo's plot: peak and RMS over a whole signal (at once or
// piece by piece), and windowed envelopes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/cli/audio_file.h"

namespace orvo_cli {

struct SignalLevels {
  double peak = 0.0;       // largest absolute finite sample, any channel
  double rms = 0.0;        // over every finite sample of every channel
  uint64_t nonFinite = 0;  // NaN and infinite samples, left out of peak and RMS
};

// Peak and RMS gathered a piece at a time, for signals too long to hold at once.
class LevelMeter {
 public:
  void Add(const float* samples, size_t count);
  SignalLevels Levels() const;

 private:
  float peak = 0.0f;
  double sumSquares = 0.0;
  uint64_t count = 0;
  uint64_t nonFinite = 0;
};

SignalLevels MeasureLevels(const AudioData& audio);

// A linear level as dBFS text with one decimal ("-6.0 dBFS"); silence reads "-inf dBFS".
std::string FormatDbfs(double level);

// RMS, or largest absolute sample, over consecutive windows of windowFrames (channels pooled), one value
// per window; the last window may be shorter.
std::vector<double> RmsEnvelope(const AudioData& audio, int windowFrames);
std::vector<double> PeakEnvelope(const AudioData& audio, int windowFrames);

}  // namespace orvo_cli
