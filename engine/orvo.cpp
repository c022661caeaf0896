#include "engine/orvo.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kEmphasisCornerHz = 10000.0;
constexpr double kToneCornerHz = 1000.0;
constexpr double kSaturationScale = 9.0;
constexpr double kThreshold = 0.7;
constexpr double kReleaseSeconds = 0.0025;
constexpr double kOutputScale = 1.8;
constexpr double kHissDepth = 0.0001;
// The gain law: loopGain = envelope / (sustain * 1000 + 27) / 52 * 150000.
constexpr double kSustainScale = 1000.0;
constexpr double kSustainBase = 27.0;
constexpr double kGainDivisor = 52.0;
constexpr double kGainScale = 150000.0;

// The analog-style soft clip: odd, close to x for small x, approaching +-9.
inline double SoftClip(double x) { return kSaturationScale * std::tanh(x / kSaturationScale); }

// Share of the 10 kHz low-pass taken from the input (-0.8 dB); it keeps about 8.8 % of the lows.
const double kEmphasisDepth = std::exp(-0.09210340371976);

double ReleaseCoeffFor(int32_t rate) { return std::exp(-1.0 / (rate * kReleaseSeconds)); }

}  // namespace

double Orvo::AttackCoeffFor(double attackMs, int32_t rate) {
  return std::exp(-1.0 / (attackMs / 1000 * rate));
}

Orvo::Orvo() : attackCoeff(AttackCoeffFor(100.0, 44100)), releaseCoeff(ReleaseCoeffFor(44100)) {}

void Orvo::UpdateCoefficients() {
  const int32_t rate = sampleRate * oversampling;
  emphasis.SetLowPass(kEmphasisCornerHz, rate);
  tone.SetLowPass(kToneCornerHz, rate);
  oversampledRate = rate;
  attackCoeff = AttackCoeffFor(attackMs, rate);
  releaseCoeff = ReleaseCoeffFor(rate);
}

void Orvo::ProcessOversampled(double** channels, int count) {
  if (count < 1) return;
  // A bypassed block leaves every sample exactly as it came, not even saturated: the foot switch takes
  // the whole voicing out of the path, so the pedal then sounds like the dry signal at unity gain. The
  // filters, the envelope and the loop gain keep their state for when the effect is switched back in.
  if (bypass) return;
  if (saturate) {
    if (hiss) {
      Run<true, true>(channels[0], channels[1], count);
    } else {
      Run<true, false>(channels[0], channels[1], count);
    }
  } else if (hiss) {
    Run<false, true>(channels[0], channels[1], count);
  } else {
    Run<false, false>(channels[0], channels[1], count);
  }
}

template <bool Saturate, bool Hiss>
void Orvo::Run(double* left, double* right, int count) {
  // Everything below is fixed for the block; the per-sample arithmetic stays exactly as written.
  const double k = kEmphasisDepth;
  const double outputLevel = level * kOutputScale;
  const double gainDenominator = sustain * kSustainScale + kSustainBase;
  const double upperTarget = Saturate ? SoftClip(kSaturationScale) : kSaturationScale;
  // SoftClip(0) is 0, so the lower target is 0 with or without saturation.
  const double lowerTarget = 0.0;
  const bool mono = monoInput;
  const bool useTone = !bright;
  const double attack = attackCoeff;
  const double release = releaseCoeff;
  double env = envelope;
  double gain = loopGain;

  // The input and output saturation depend on nothing but their own sample, so they run as separate
  // passes; the loop in between then carries only the feedback path, whose latency sets the pace.
  if (Saturate) {
    for (int i = 0; i < count; ++i) left[i] = SoftClip(left[i]);
    for (int i = 0; i < count; ++i) right[i] = SoftClip(right[i]);
  }
  for (int i = 0; i < count; ++i) {
    const double x0 = left[i];
    const double x1 = right[i];
    const double l0 = emphasis.Step(0, x0);
    const double l1 = emphasis.Step(1, x1);
    double d0 = (x0 - k * l0) * gain;
    double d1 = (x1 - k * l1) * gain;
    if (Saturate) {
      d0 = SoftClip(d0);
      d1 = SoftClip(d1);
    }
    if (Hiss) {
      const double noise = HissNoise(hissGenerator.Next());
      d0 = d0 + noise * kHissDepth;
      d1 = d1 + noise * kHissDepth;
    }
    if (useTone) {
      d0 = tone.Step(0, d0);
      d1 = tone.Step(1, d1);
    }
    double s = d1 + d0;
    if (!mono) s = s * 0.5;
    const double t = kSaturationScale * std::fabs(s) > kThreshold ? lowerTarget : upperTarget;
    const double w = t > env ? attack : release;
    env = (1.0 - w) * t + env * w;
    gain = std::max(0.0, env) / gainDenominator / kGainDivisor * kGainScale;
    left[i] = d0 * outputLevel;
    right[i] = d1 * outputLevel;
  }
  if (Saturate) {
    for (int i = 0; i < count; ++i) left[i] = SoftClip(left[i]);
    for (int i = 0; i < count; ++i) right[i] = SoftClip(right[i]);
  }
  envelope = env;
  loopGain = gain;
}
