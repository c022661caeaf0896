#include "host/cli/signal_stats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace orvo_cli {

namespace {

// Four floats processed together (GCC and Clang vector extensions), so a long file is measured at about
// the speed it is read.
using Lanes = float __attribute__((vector_size(16)));
using LaneBits = int32_t __attribute__((vector_size(16)));
using DoubleLanes = double __attribute__((vector_size(32)));

// Non-finite samples are counted over runs this long in 32-bit lanes, then carried into the total.
constexpr size_t kRunSamples = 1024;

}  // namespace

// Squares are summed in double precision: a float square overflows from about 1.8e19 up, and the summary
// must not read "RMS inf" for a finite signal. NaN and infinite samples are counted and left out.
void LevelMeter::Add(const float* samples, size_t n) {
  const size_t whole = n - n % 4;
  Lanes top = {peak, peak, peak, peak};
  DoubleLanes sum = {};
  size_t i = 0;
  while (i < whole) {
    LaneBits bad = {};
    for (const size_t end = std::min(whole, i + kRunSamples); i < end; i += 4) {
      Lanes v;
      std::memcpy(&v, samples + i, sizeof v);
      const Lanes magnitude = reinterpret_cast<Lanes>(reinterpret_cast<LaneBits>(v) & 0x7FFFFFFF);
      const LaneBits finite = magnitude <= std::numeric_limits<float>::max();  // false for NaN
      bad += finite + 1;
      v = reinterpret_cast<Lanes>(reinterpret_cast<LaneBits>(v) & finite);
      const DoubleLanes d = __builtin_convertvector(v, DoubleLanes);
      sum += d * d;
      top = (finite & (magnitude > top)) != 0 ? magnitude : top;
    }
    nonFinite += static_cast<uint64_t>(bad[0]) + bad[1] + bad[2] + bad[3];
  }
  sumSquares += (sum[0] + sum[1]) + (sum[2] + sum[3]);
  peak = std::max(std::max(top[0], top[1]), std::max(top[2], top[3]));
  for (; i < n; ++i) {
    if (!std::isfinite(samples[i])) {
      ++nonFinite;
      continue;
    }
    sumSquares += static_cast<double>(samples[i]) * samples[i];
    peak = std::max(peak, std::abs(samples[i]));
  }
  count += n;
}

SignalLevels LevelMeter::Levels() const {
  SignalLevels levels;
  levels.peak = peak;
  levels.nonFinite = nonFinite;
  if (count > nonFinite) levels.rms = std::sqrt(sumSquares / static_cast<double>(count - nonFinite));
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

}  // namespace orvo_cli
