#include "engine/orvo.h"

#include "engine/soft_clip.h"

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

// Share of the 10 kHz low-pass taken from the input (-0.8 dB); it keeps about 8.8 % of the lows.
const double kEmphasisDepth = std::exp(-0.09210340371976);

// The envelope's upper target with saturation on: the saturated level of the loop's full scale.
const double kSaturatedTarget = SoftClipReference(kSaturationScale);

double ReleaseCoeffFor(int32_t rate) { return std::exp(-1.0 / (rate * kReleaseSeconds)); }

}  // namespace

double Orvo::DetectorLimit(double scale) {
  double limit = kThreshold / scale;
  while (limit * scale > kThreshold) limit = std::nextafter(limit, 0.0);
  while (std::nextafter(limit, INFINITY) * scale <= kThreshold) limit = std::nextafter(limit, INFINITY);
  return limit;
}

namespace {

const double kMonoDetectorLimit = Orvo::DetectorLimit(kSaturationScale);
const double kStereoDetectorLimit = Orvo::DetectorLimit(kSaturationScale * 0.5);

}  // namespace

double Orvo::AttackCoeffFor(double attackMs, int32_t rate) {
  return std::exp(-1.0 / (attackMs / 1000 * rate));
}

void Orvo::SetAttackMs(double ms) {
  attackMs = ms;
  attackCoeff = AttackCoeffFor(attackMs, oversampledRate);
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
  // The default kernel leaves out the sections' previous-input term: its weight is 0 in both sections
  // of this voicing. A section given such a weight runs on the reference kernel.
  const bool exact = exactArithmetic || emphasis.b1 != 0.0 || tone.b1 != 0.0;
  if (exact) {
    RunVoicing<true>(channels[0], channels[1], count);
  } else {
    RunVoicing<false>(channels[0], channels[1], count);
  }
}

template <bool Exact>
void Orvo::RunVoicing(double* left, double* right, int count) {
  if (bright) {
    RunSaturation<false, Exact>(left, right, count);
  } else {
    RunSaturation<true, Exact>(left, right, count);
  }
}

template <bool Tone, bool Exact>
void Orvo::RunSaturation(double* left, double* right, int count) {
  if (saturate) {
    if (hiss) {
      Run<true, true, Tone, Exact>(left, right, count);
    } else {
      Run<true, false, Tone, Exact>(left, right, count);
    }
  } else if (hiss) {
    Run<false, true, Tone, Exact>(left, right, count);
  } else {
    Run<false, false, Tone, Exact>(left, right, count);
  }
}

namespace {

using Pair = soft_clip::Vector<2>::Double;

Pair Load(const double* left, const double* right, int i) { return Pair{left[i], right[i]}; }

void Store(Pair v, double* left, double* right, int i) {
  left[i] = v[0];
  right[i] = v[1];
}

// The soft clip of both channels: the vector tanh, or the C library's one lane at a time.
template <bool Exact>
[[gnu::always_inline]] inline Pair Clip(Pair x) {
  if constexpr (Exact) {
    return Pair{SoftClipReference(x[0]), SoftClipReference(x[1])};
  } else {
    return soft_clip::Clip<2>(x);
  }
}

template <bool Exact>
void ClipPass(double* samples, int count, double scale = 1.0) {
  if constexpr (Exact) {
    for (int i = 0; i < count; ++i) samples[i] = SoftClipReference(samples[i] * scale);
  } else {
    SoftClipBlock(samples, count, scale);
  }
}

}  // namespace

// Both channels travel side by side in one register through every step; each lane does exactly the
// operations of one channel alone, in the same order. The two selections that close the loop (the target
// and the smoothing coefficient) are branches: they change rarely, so the processor predicts them and
// runs ahead instead of waiting for the detector, which is what bounded the loop. With Exact, S is the C
// library's tanh and the gain law divides as written. Otherwise S is the vector tanh, the gain law's
// constant divisors are folded into one factor per block, constant factors are regrouped so that the
// path from the envelope to the detector is as short as it can be, and the sections' previous-input term,
// whose weight is 0, is left out: each changes a result by an ulp or so.
template <bool Saturate, bool Hiss, bool Tone, bool Exact>
void Orvo::Run(double* left, double* right, int count) {
  const double k = kEmphasisDepth;
  const double outputLevel = level * kOutputScale;
  const double gainDenominator = sustain * kSustainScale + kSustainBase;
  const double gainFactor = kGainScale / (gainDenominator * kGainDivisor);
  const double upperTarget = Saturate ? kSaturatedTarget : kSaturationScale;
  const bool mono = monoInput;
  const double attack = attackCoeff;
  const double release = releaseCoeff;
  // (1 - w) t for each combination of target and coefficient.
  const double riseStep = (1.0 - attack) * upperTarget;
  const double holdStep = (1.0 - release) * upperTarget;
  const double fallStep = (1.0 - release) * 0.0;
  const double fallFromBelow = (1.0 - attack) * 0.0;
  double env = envelope;
  double gain = loopGain;
  // The envelope moves between its targets (0 and the upper one) by weights in (0, 1), so from a start
  // at or above +0 it never goes below: the gain law's max(0, env) is then env itself. Another start
  // (only possible if someone set the envelope) takes the reference arithmetic.
  if (!Exact && !(env >= 0.0 && !std::signbit(env)))
    return Run<Saturate, Hiss, Tone, true>(left, right, count);
  // Without Exact the loop gain is carried as drive x the block's constant factor, so the factor meets
  // the signal before the envelope does and the envelope is one multiplication away from the signal. The
  // saturation's 1/9 joins the factor, and its 9 joins the tone section's weight.
  const double driveScale = Saturate ? gainFactor / kSaturationScale : gainFactor;
  if (!Exact && !(gainFactor > 0.0 && gainFactor < INFINITY))
    return Run<Saturate, Hiss, Tone, true>(left, right, count);
  // The drive left by the previous block is taken as it was when the loop gain it gave is still the
  // one stored and the factor has not changed: dividing the stored gain by the factor need not give
  // back the same drive, and a block boundary must not change a single sample.
  double drive =
      carriedFactor == gainFactor && carriedDrive * gainFactor == gain ? carriedDrive : gain / gainFactor;
  // 9 |0.5 sum| and 4.5 |sum| are the same number (halving is exact), and comparing it with the
  // threshold is comparing |sum| with a limit found once: one multiplication less between the signal
  // and the detector's decision.
  const double detectorLimit = mono ? kMonoDetectorLimit : kStereoDetectorLimit;

  const Pair emphasisB0 = Pair{} + emphasis.b0, emphasisB1 = Pair{} + emphasis.b1;
  const Pair emphasisA1 = Pair{} + emphasis.a1;
  const Pair toneB0 = Pair{} + tone.b0, toneB1 = Pair{} + tone.b1, toneA1 = Pair{} + tone.a1;
  const Pair toneB0Scaled = Pair{} + tone.b0 * kSaturationScale;
  Pair emphasisIn = Load(emphasis.lastIn, emphasis.lastIn + 1, 0);
  Pair emphasisOut = Load(emphasis.lastOut, emphasis.lastOut + 1, 0);
  Pair toneIn = Load(tone.lastIn, tone.lastIn + 1, 0);
  Pair toneOut = Load(tone.lastOut, tone.lastOut + 1, 0);

  // The input and output saturation depend on nothing but their own sample, so they run as separate
  // passes; the loop in between carries only the feedback path.
  if (Saturate) {
    ClipPass<Exact>(left, count);
    ClipPass<Exact>(right, count);
  }
  // The hiss is drawn ahead for a stretch of samples, out of the loop's way; its draws are sequential but
  // the scaling of a stretch runs side by side.
  constexpr int kStretch = 256;
  double noise[kStretch];
  double toneNoise[kStretch];  // the tone section's weight times the noise, ready before the loop needs it
  int draws[kStretch];
  for (int start = 0; start < count; start += kStretch) {
    const int length = std::min(kStretch, count - start);
    if (Hiss) {
      hissGenerator.Fill(draws, length);
      for (int j = 0; j < length; ++j) noise[j] = HissNoise(draws[j]) * kHissDepth;
      if (!Exact && Saturate && Tone)
        for (int j = 0; j < length; ++j) toneNoise[j] = tone.b0 * noise[j];
    }
    double* const l0 = left + start;
    double* const r0 = right + start;
    for (int i = 0; i < length; ++i) {
      const Pair x = Load(l0, r0, i);
      const Pair l = Exact ? (emphasisB0 * x + emphasisB1 * emphasisIn) + emphasisA1 * emphasisOut
                           : emphasisB0 * x + emphasisA1 * emphasisOut;
      emphasisIn = x;
      emphasisOut = l;
      Pair d;
      if constexpr (Exact) {
        d = (x - k * l) * gain;
        if (Saturate) d = Clip<Exact>(d);
        if (Hiss) d = d + noise[i];
        if constexpr (Tone) {
          const Pair y = (toneB0 * d + toneB1 * toneIn) + toneA1 * toneOut;
          toneIn = d;
          toneOut = y;
          d = y;
        }
      } else if constexpr (Saturate) {
        const Pair t = soft_clip::Tanh<2>((x - k * l) * driveScale * drive);
        d = soft_clip::kScale * t;
        if (Hiss) d = d + noise[i];
        if constexpr (Tone) {
          // b0 (9 t + n) + a1 y as (9 b0) t + (b0 n + a1 y): the second part is ready before t is.
          const Pair y =
              toneB0Scaled * t + ((Hiss ? Pair{toneNoise[i], toneNoise[i]} : Pair{}) + toneA1 * toneOut);
          toneIn = d;
          toneOut = y;
          d = y;
        }
      } else {
        d = (x - k * l) * driveScale * drive;
        if (Hiss) d = d + noise[i];
        if constexpr (Tone) {
          const Pair y = toneB0 * d + toneA1 * toneOut;
          toneIn = d;
          toneOut = y;
          d = y;
        }
      }
      const double sum = d[1] + d[0];
      const bool above = Exact ? kSaturationScale * std::fabs(mono ? sum : sum * 0.5) > kThreshold
                               : std::fabs(sum) > detectorLimit;
      if (above) {
        // The lower target is 0, above the envelope only if someone set the envelope below 0.
        env = 0.0 > env ? fallFromBelow + env * attack : fallStep + env * release;
      } else if (upperTarget > env) {
        env = riseStep + env * attack;
      } else {
        env = holdStep + env * release;
      }
      if (Exact) {
        gain = std::max(0.0, env) / gainDenominator / kGainDivisor * kGainScale;
      } else {
        drive = env;
      }
      // With saturation the output level is the final saturation pass's first step.
      Store(Saturate ? d : d * outputLevel, l0, r0, i);
    }
  }
  if (Saturate) {
    ClipPass<Exact>(left, count, outputLevel);
    ClipPass<Exact>(right, count, outputLevel);
  }
  emphasis.lastIn[0] = emphasisIn[0];
  emphasis.lastIn[1] = emphasisIn[1];
  emphasis.lastOut[0] = emphasisOut[0];
  emphasis.lastOut[1] = emphasisOut[1];
  tone.lastIn[0] = toneIn[0];
  tone.lastIn[1] = toneIn[1];
  tone.lastOut[0] = toneOut[0];
  tone.lastOut[1] = toneOut[1];
  envelope = env;
  loopGain = Exact ? gain : drive * gainFactor;
  carriedDrive = Exact ? 0.0 : drive;
  carriedFactor = Exact ? 0.0 : gainFactor;
}
