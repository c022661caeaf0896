#include "host/cli/signal_stats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace OrvoCli {

namespace {

// Four floats processed together (GCC and Clang vector extensions), so a long file is measured at about
// the speed it is read.
using Lanes = float __attribute__((vector_size(16)));
using LaneBits = int32_t __attribute__((vector_size(16)));

// Squares are summed in single precision over runs this long and carried into the double total between
// runs: short enough that the float sums stay exact to well under a hundredth of a decibel.
constexpr size_t kRunSamples = 1024;

}  // namespace

void LevelMeter::Add(const float* samples, size_t n) {
  const size_t whole = n - n % 4;
  Lanes top = {peak, peak, peak, peak};
  size_t i = 0;
  while (i < whole) {
    Lanes sum = {};
    for (const size_t end = std::min(whole, i + kRunSamples); i < end; i += 4) {
      Lanes v;
      std::memcpy(&v, samples + i, sizeof v);
      sum += v * v;
      const Lanes magnitude = reinterpret_cast<Lanes>(reinterpret_cast<LaneBits>(v) & 0x7FFFFFFF);
      top = magnitude > top ? magnitude : top;  // a NaN sample leaves the peak alone, as std::max does
    }
    sumSquares += (static_cast<double>(sum[0]) + sum[1]) + (static_cast<double>(sum[2]) + sum[3]);
  }
  peak = std::max(std::max(top[0], top[1]), std::max(top[2], top[3]));
  for (; i < n; ++i) {
    sumSquares += static_cast<double>(samples[i]) * samples[i];
    peak = std::max(peak, std::abs(samples[i]));
  }
  count += n;
}

SignalLevels LevelMeter::Levels() const {
  SignalLevels levels;
  levels.peak = peak;
  if (count > 0) levels.rms = std::sqrt(sumSquares / static_cast<double>(count));
  return levels;
}

SignalLevels MeasureLevels(const AudioData& audio) {
  LevelMeter meter;
  meter.Add(audio.samples.data(), audio.samples.size());
  return meter.Levels();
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
