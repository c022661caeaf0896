#pragma once
// Level measurements for the summaries and the demo's plot: peak and RMS over a whole signal, and a
// windowed RMS envelope.

#include <string>
#include <vector>

#include "host/cli/audio_file.h"

namespace OrvoCli {

struct SignalLevels {
  double peak = 0.0;  // largest absolute sample, any channel
  double rms = 0.0;   // over every sample of every channel
};

SignalLevels MeasureLevels(const AudioData& audio);

// A linear level as dBFS text with one decimal ("-6.0 dBFS"); silence reads "-inf dBFS".
std::string FormatDbfs(double level);

// RMS, or largest absolute sample, over consecutive windows of windowFrames (channels pooled), one value
// per window; the last window may be shorter.
std::vector<double> RmsEnvelope(const AudioData& audio, int windowFrames);
std::vector<double> PeakEnvelope(const AudioData& audio, int windowFrames);

}  // namespace OrvoCli
