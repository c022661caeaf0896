/*
 * Measures the frame's resampling delay. A unit impulse runs through a frame whose voicing does
 * nothing, and the group delay of the result is estimated as the phase slope across 20 Hz at
 * several frequencies. The estimates are averaged and rounded to whole samples.
 */
#include "engine/resampling_delay.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "engine/audio_processor.h"

namespace {

// Both overrides do nothing, so only the frame's own resampling shapes the impulse.
class PassThrough final : public AudioProcessor {
 public:
  void ProcessOversampled(double**, int) override {}
  void UpdateCoefficients() override {}
};

// The response's phase at `hz`.
double PhaseAt(const std::vector<double>& response, double hz, int32_t rate) {
  // A single-bin DFT: the phase of the sum of h[n] e^(-iwn).
  double re = 0.0, im = 0.0;
  for (size_t n = 0; n < response.size(); ++n) {
    const double w = 2.0 * std::numbers::pi * hz * static_cast<double>(n) / rate;
    re += response[n] * std::cos(w);
    im -= response[n] * std::sin(w);
  }
  return std::atan2(im, re);
}

}  // namespace

int32_t MeasureResamplingDelay(int32_t sampleRate, int oversampling) {
  if (sampleRate <= 0 || oversampling <= 1) return 0;
  constexpr int kFrames = 512;  // the filters' responses have died away well before this
  PassThrough frame;
  frame.SetSampleRate(sampleRate);
  frame.SetBlockSize(kFrames);
  frame.SetOversampling(oversampling);
  std::vector<double> left(kFrames, 0.0), right(kFrames, 0.0);
  left[0] = right[0] = 1.0;
  double* channels[2] = {left.data(), right.data()};
  frame.ProcessFrames(channels, kFrames);

  double sum = 0.0;
  int count = 0;
  for (const double hz : {500.0, 1000.0, 2000.0, 4000.0, 8000.0}) {
    // Drops frequencies near Nyquist. At 16 kHz, 8010 >= 7200 ends the loop, leaving four
    // estimates.
    if (hz + 10.0 >= 0.45 * sampleRate) break;
    // Phase difference over 20 Hz: small enough that it never wraps.
    double step = PhaseAt(left, hz - 10.0, sampleRate) - PhaseAt(left, hz + 10.0, sampleRate);
    step = std::remainder(step, 2.0 * std::numbers::pi);
    // Group delay is minus the phase change over the angular change. `step` is already phase(low)
    // minus phase(high), so dividing by 2 pi 20 / rate gives samples.
    sum += step / (2.0 * std::numbers::pi * 20.0 / sampleRate);
    ++count;
  }
  // Zero when no frequency fits, which happens for rates up to about 1133 Hz.
  return count > 0 ? static_cast<int32_t>(std::lround(sum / count)) : 0;
}
