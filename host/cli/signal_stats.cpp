#include "host/cli/signal_stats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace OrvoCli {

SignalLevels MeasureLevels(const AudioData& audio) {
  SignalLevels levels;
  double sumSquares = 0.0;
  for (float s : audio.samples) {
    levels.peak = std::max(levels.peak, static_cast<double>(std::abs(s)));
    sumSquares += static_cast<double>(s) * s;
  }
  if (!audio.samples.empty()) levels.rms = std::sqrt(sumSquares / static_cast<double>(audio.samples.size()));
  return levels;
}

std::string FormatDbfs(double level) {
  if (!(level > 0.0)) return "-inf dBFS";
  char text[32];
  std::snprintf(text, sizeof text, "%.1f dBFS", 20.0 * std::log10(level));
  return text;
}

namespace {

template <typename WindowLevel>
std::vector<double> Envelope(const AudioData& audio, int windowFrames, WindowLevel level) {
  std::vector<double> envelope;
  const size_t window = static_cast<size_t>(std::max(windowFrames, 1)) * audio.channels;
  for (size_t begin = 0; begin < audio.samples.size(); begin += window) {
    const size_t end = std::min(begin + window, audio.samples.size());
    envelope.push_back(level(audio.samples.data() + begin, audio.samples.data() + end));
  }
  return envelope;
}

}  // namespace

std::vector<double> RmsEnvelope(const AudioData& audio, int windowFrames) {
  return Envelope(audio, windowFrames, [](const float* begin, const float* end) {
    double sumSquares = 0.0;
    for (const float* s = begin; s < end; ++s) sumSquares += static_cast<double>(*s) * *s;
    return std::sqrt(sumSquares / static_cast<double>(end - begin));
  });
}

std::vector<double> PeakEnvelope(const AudioData& audio, int windowFrames) {
  return Envelope(audio, windowFrames, [](const float* begin, const float* end) {
    double peak = 0.0;
    for (const float* s = begin; s < end; ++s) peak = std::max(peak, static_cast<double>(std::abs(*s)));
    return peak;
  });
}

}  // namespace OrvoCli
