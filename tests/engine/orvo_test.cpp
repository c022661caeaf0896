// The compressor-sustainer run directly at the oversampled rate, one block or one sample at a time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/orvo.h"

namespace {

// The weight the loop puts on the emphasis section's output. Each expected value below subtracts
// kDepth times that output from the input, as PlainModel does with the same literal.
const double kDepth = std::exp(-0.09210340371976);

// An engine at 176.4 kHz (44.1 kHz raised four times) with every voicing flag off and unity output.
class OrvoAt176k : public ::testing::Test {
 protected:
  // The coefficients come from 176400 because of the fourfold oversampling, and bright left true
  // keeps the tone section out of the path. A level of 1/1.8 cancels the 1.8 applied at the
  // output, so the output gain is exactly 1.
  void SetUp() override {
    orvo.SetSampleRate(44100);
    orvo.SetBlockSize(512);
    orvo.SetOversampling(4);
    orvo.saturate = false;
    orvo.hiss = false;
    orvo.bright = true;
    orvo.level = 1.0 / 1.8;
  }

  // Runs one block in place and returns the left channel.
  std::vector<double> Run(std::vector<double> left, std::vector<double> right) {
    // ProcessOversampled rewrites both buffers in place; the right copy is a local that is
    // discarded.
    double* channels[2] = {left.data(), right.data()};
    orvo.ProcessOversampled(channels, static_cast<int>(left.size()));
    return left;
  }
  // Identical channels make the stereo detector's halved sum equal to one channel's value.
  std::vector<double> Run(std::vector<double> both) { return Run(both, both); }

  Orvo orvo;
};

// The expected figures follow PlainModel's formulas at 176400. Release is exp(-1/441) ≈ 0.997735,
// attack at 850 ms is exp(-1/149940) ≈ 0.9999933, and each a1 is e^(-2π·corner/rate) for the
// corners 10000 and 1000.
TEST_F(OrvoAt176k, CoefficientsForTheOversampledRate) {
  orvo.attackMs = 850;
  orvo.UpdateCoefficients();
  EXPECT_EQ(orvo.oversampledRate, 176400);
  EXPECT_NEAR(orvo.emphasis.a1, 0.7003398, 1e-7);
  EXPECT_NEAR(orvo.tone.a1, 0.9650079, 1e-7);
  EXPECT_NEAR(orvo.releaseCoeff, 0.9977350, 1e-7);
  EXPECT_NEAR(orvo.attackCoeff, 0.9999933, 1e-7);
  EXPECT_EQ(orvo.attackCoeff, Orvo::AttackCoeffFor(850, 176400));
  orvo.SetAttackMs(100);  // a new attack time takes the oversampled rate the coefficients were made for
  EXPECT_EQ(orvo.attackCoeff, Orvo::AttackCoeffFor(100, 176400));
  // A one-pole lowpass with unity gain at DC, because b0 + a1 = 1 and there is no tap on the
  // previous input.
  EXPECT_EQ(orvo.emphasis.b0, 1.0 - orvo.emphasis.a1);
  EXPECT_EQ(orvo.emphasis.b1, 0.0);
  // The corner's quotient is single precision; the double quotient would give other bits.
  const double singleQuotient = static_cast<double>(10000.0f / 176400.0f);
  EXPECT_EQ(orvo.emphasis.a1, std::pow(2.718281828459045, singleQuotient * -6.283185307179586));
  EXPECT_NE(orvo.emphasis.a1, std::pow(2.718281828459045, (10000.0 / 176400.0) * -6.283185307179586));
}

// Under a constant input the emphasis output converges to v, so each output is (v − kDepth·v)
// times the loop gain. That gain must be read before the call, because each sample is scaled by
// the gain the previous sample left; dividing by it leaves (1 − kDepth)·v.
TEST_F(OrvoAt176k, DcSettlesToTheEmphasisRemainderBeforeTheLoopGain) {
  const double v = 0.01;
  double left = 0, right = 0;
  double* channels[2] = {&left, &right};
  double ratio = 0;
  for (int i = 0; i < 2000; ++i) {
    const double gain = orvo.loopGain;
    left = right = v;
    orvo.ProcessOversampled(channels, 1);
    ratio = left / gain;
  }
  EXPECT_NEAR(ratio, (1 - kDepth) * v, 1e-15);
  EXPECT_NEAR((1 - kDepth), 0.088, 0.0005);
}

// On a fresh engine the emphasis memory is zero, so its first output is b0·x, and loopGain starts
// at 1, so the first sample is not scaled. The second sample is scaled by the gain computed after
// the first, and the subtracted emphasis value is the section's lastOut after that call.
TEST_F(OrvoAt176k, FirstSampleUsesUnityGainAndEachSampleTheGainOfThePrevious) {
  const double x = 0.001;
  double left = x, right = x;
  double* channels[2] = {&left, &right};
  orvo.ProcessOversampled(channels, 1);
  const double b0 = orvo.emphasis.b0;
  EXPECT_DOUBLE_EQ(left, x - kDepth * (b0 * x));
  const double gainAfterFirst = orvo.loopGain;
  EXPECT_GT(gainAfterFirst, 0.0);
  EXPECT_NE(gainAfterFirst, 1.0);

  left = right = x;
  orvo.ProcessOversampled(channels, 1);
  EXPECT_DOUBLE_EQ(left, (x - kDepth * orvo.emphasis.lastOut[0]) * gainAfterFirst);
}

// In silence the detector reads 0, under the threshold, so the envelope climbs toward 9, or
// 9·tanh(1) ≈ 6.854 when saturating. The gain is envelope/(sustain·1000 + 27)/52·150000. That
// gives 9/27/52·150000 ≈ 961.538, 6.854/27/52·150000 ≈ 732.3, and 9/1027/52·150000 ≈ 25.28 with
// sustain 1.
TEST_F(OrvoAt176k, EnvelopeClimbsInSilenceToTheLargestLoopGain) {
  const struct {
    bool saturate;
    double sustain;
    double gain;
  } cases[] = {{false, 0.0, 961.538}, {true, 0.0, 732.3}, {false, 1.0, 25.28}};
  for (const auto& c : cases) {
    Orvo o;
    o.SetSampleRate(44100);
    o.SetOversampling(4);
    o.hiss = false;
    o.saturate = c.saturate;
    o.sustain = c.sustain;
    std::vector<double> left(176400, 0.0), right(176400, 0.0);
    double* channels[2] = {left.data(), right.data()};
    o.ProcessOversampled(channels, 176400);  // one second: ten attack time constants of 100 ms
    EXPECT_NEAR(o.loopGain, c.gain, c.gain * 1e-3) << c.saturate << " " << c.sustain;
    // The envelope approaches its target from below and does not overshoot it.
    EXPECT_LE(o.envelope, c.saturate ? 9 * std::tanh(1.0) : 9.0);
  }
}

// An input of 1 puts 9·|s| far above 0.7, so the target is 0 and lies below the envelope. The
// release weight applies and leaves 0 + 9·releaseCoeff.
TEST_F(OrvoAt176k, LoudSignalReleasesWithTheReleaseCoefficient) {
  orvo.envelope = 9.0;
  Run({1.0});
  EXPECT_DOUBLE_EQ(orvo.envelope, 9.0 * orvo.releaseCoeff);
}

// Each case lies 1% below or above the trip point. Mono input skips the halving of the sum, so the
// trip point there is half the stereo amplitude.
TEST_F(OrvoAt176k, MonoDetectorReachesTheThresholdAtHalfTheAmplitude) {
  // First sample, fresh state: d0 = v (1 - k b0), d1 = 0; the stereo detector halves the sum.
  const double remainder = 1.0 - kDepth * orvo.emphasis.b0;
  // Solving 9·|s| = 0.7 with s = 0.5·v·remainder for v gives this amplitude.
  const double stereoThreshold = 0.7 / (9.0 * 0.5 * remainder);
  const struct {
    bool mono;
    double amplitude;
    bool released;
  } cases[] = {{false, stereoThreshold * 0.99, false},
               {false, stereoThreshold * 1.01, true},
               {true, stereoThreshold * 0.5 * 0.99, false},
               {true, stereoThreshold * 0.5 * 1.01, true}};
  for (const auto& c : cases) {
    Orvo o;
    o.SetSampleRate(44100);
    o.SetOversampling(4);
    o.saturate = o.hiss = false;
    o.bright = true;
    o.monoInput = c.mono;
    double left = c.amplitude, right = 0.0;
    double* channels[2] = {&left, &right};
    o.ProcessOversampled(channels, 1);
    // Over the threshold the target is 0 and the envelope stays at 0; under it, it starts to rise.
    EXPECT_EQ(o.envelope == 0.0, c.released) << "mono " << c.mono << " amplitude " << c.amplitude;
  }
}

// With saturation the final stage is 9·tanh(y/9), whose magnitude stays below 9 for any finite y.
// The ±100 square wave drives the loop hard enough that the peak still passes 6.
TEST_F(OrvoAt176k, SaturationBoundsTheOutputAtNine) {
  orvo.saturate = true;
  orvo.level = 1.0;
  orvo.sustain = 0.0;
  orvo.hiss = true;
  std::vector<double> input(20000);
  // The sign flips every 50 samples, giving a square wave with a period of 100 samples.
  for (size_t i = 0; i < input.size(); ++i) input[i] = (i / 50) % 2 ? 100.0 : -100.0;
  double peak = 0;
  for (double y : Run(input, input)) peak = std::max(peak, std::fabs(y));
  EXPECT_LE(peak, 9.0);
  EXPECT_GT(peak, 6.0);
  // An input of 100 enters the chain just under 9.
  EXPECT_LT(9 * std::tanh(100.0 / 9), 9.0);
  EXPECT_GT(9 * std::tanh(100.0 / 9), 8.99);
}

// The per-sample algorithm written out plainly, one sample at a time and in the order it is stated, with
// its own coefficients; the engine's block loop with the reference arithmetic must agree with it bit for
// bit in every voicing.
class PlainModel {
 public:
  // Same coefficient formulas as the engine, evaluated at the oversampled rate passed in. Attack
  // is exp(-1/(ms/1000·rate)) and release uses a fixed 2.5 ms time constant.
  PlainModel(int rate, double attackMs, double sustain, double level, bool saturate, bool hiss, bool bright,
             bool mono)
      : sustain(sustain), level(level), saturate(saturate), hiss(hiss), bright(bright), mono(mono) {
    emphasis = Section(10000, rate);
    tone = Section(1000, rate);
    attack = std::exp(-1.0 / (attackMs / 1000 * rate));
    release = std::exp(-1.0 / (rate * 0.0025));
  }

  // The loop gain applied here is the one the previous step left, and the new gain is formed only
  // after the envelope update. The engine must keep this one-sample lag to match bit for bit.
  void Step(double& left, double& right) {
    double x[2] = {left, right};
    if (saturate) x[0] = S(x[0]), x[1] = S(x[1]);
    double d[2];
    for (int c = 0; c < 2; ++c) {
      const double l = emphasis.Step(c, x[c]);
      d[c] = (x[c] - std::exp(-0.09210340371976) * l) * loopGain;
      if (saturate) d[c] = S(d[c]);
    }
    if (hiss) {
      // The draw, 0..32767, is divided in single precision and offset to about −1..1, then rounded
      // back to float as HissNoise is. One value per sample goes to both channels.
      const float scaled = static_cast<float>(noise.Next()) / 16383.5f;
      const double n = static_cast<double>(static_cast<float>(static_cast<double>(scaled) - 1.0));
      for (double& v : d) v = v + n * 0.0001;
    }
    if (!bright) {
      for (int c = 0; c < 2; ++c) d[c] = tone.Step(c, d[c]);
    }
    double s = d[1] + d[0];
    if (!mono) s = s * 0.5;
    // A hard threshold: above 0.7 the target drops to 0 and the envelope releases; otherwise the
    // target is 9, or S(9) when saturating.
    double t = 9.0 * std::fabs(s) > 0.7 ? 0.0 : 9.0;
    if (saturate) t = S(t);
    // The attack weight applies only while the target is above the envelope; falling or equal uses
    // release.
    const double w = t > envelope ? attack : release;
    envelope = (1.0 - w) * t + envelope * w;
    // max(0, envelope) keeps the loop gain from going negative.
    loopGain = std::max(0.0, envelope) / (sustain * 1000 + 27) / 52 * 150000;
    double y[2] = {d[0] * (level * 1.8), d[1] * (level * 1.8)};
    if (saturate) y[0] = S(y[0]), y[1] = S(y[1]);
    left = y[0];
    right = y[1];
  }

  double envelope = 0.0;
  double loopGain = 1.0;

 private:
  struct Section {
    Section() = default;
    Section(double corner, int rate) {
      // The quotient is formed in float before widening, which changes the low bits of a1 and
      // matches what the engine's coefficient test requires.
      const double r = static_cast<double>(static_cast<float>(corner) / static_cast<float>(rate));
      a1 = std::pow(2.718281828459045, r * -6.283185307179586);
      b0 = 1.0 - a1;
    }
    double Step(int c, double x) {
      const double y = (b0 * x + b1 * lastIn[c]) + a1 * lastOut[c];
      lastIn[c] = x;
      lastOut[c] = y;
      return y;
    }
    // The constructor never sets b1, so it stays 0 and the previous input adds nothing.
    double b0 = 0, b1 = 0, a1 = 0, lastIn[2] = {}, lastOut[2] = {};
  };
  static double S(double x) { return 9.0 * std::tanh(x / 9.0); }

  Section emphasis, tone;
  double attack = 0, release = 0, sustain, level;
  bool saturate, hiss, bright, mono;
  HissGenerator noise;
};

// All sixteen combinations of the four flags, run at 48 kHz tripled, which is the 144000 the model
// takes directly.
TEST(Orvo, EveryVoicingMatchesThePlainModelSampleBySample) {
  // Bursts above the threshold between quiet stretches, different in each channel, so that the envelope
  // both falls and climbs.
  std::vector<double> left(6000), right(6000);
  for (size_t i = 0; i < left.size(); ++i) {
    // The level switches every 1500 samples between 0.4 and 0.002, so the detector crosses its
    // threshold in both directions.
    const double burst = (i / 1500) % 2 == 0 ? 0.4 : 0.002;
    left[i] = burst * std::sin(0.031 * static_cast<double>(i));
    right[i] = 0.7 * burst * std::sin(0.017 * static_cast<double>(i) + 1.0);
  }
  for (int flags = 0; flags < 16; ++flags) {
    const bool saturate = flags & 1, hiss = flags & 2, bright = flags & 4, mono = flags & 8;
    Orvo orvo;
    orvo.SetSampleRate(48000);
    orvo.SetOversampling(3);
    orvo.SetAttackMs(120);
    orvo.sustain = 0.3;
    orvo.level = 0.8;
    orvo.saturate = saturate;
    orvo.hiss = hiss;
    orvo.bright = bright;
    orvo.monoInput = mono;
    orvo.exactArithmetic = true;
    PlainModel model(144000, 120, 0.3, 0.8, saturate, hiss, bright, mono);

    std::vector<double> l = left, r = right, ml = left, mr = right;
    // Block lengths cycle 1, 333, 64, 1000, and the last one is clipped to what remains. Block
    // edges therefore fall at varied points around the bursts while the model steps one sample at
    // a time.
    for (size_t done = 0, k = 0; done < l.size(); ++k) {
      const int sizes[] = {1, 333, 64, 1000};
      const int n = std::min<int>(sizes[k % 4], static_cast<int>(l.size() - done));
      double* channels[2] = {l.data() + done, r.data() + done};
      orvo.ProcessOversampled(channels, n);
      done += static_cast<size_t>(n);
    }
    for (size_t i = 0; i < ml.size(); ++i) model.Step(ml[i], mr[i]);
    EXPECT_EQ(l, ml) << "flags " << flags;
    EXPECT_EQ(r, mr) << "flags " << flags;
    EXPECT_EQ(orvo.envelope, model.envelope) << "flags " << flags;
    EXPECT_EQ(orvo.loopGain, model.loopGain) << "flags " << flags;
  }
}

// The scaling is r/16383.5 − 1: 0 maps to −1 and 32767 to exactly 1. The two middle codes land on
// opposite sides of zero at about ∓3.05e−5.
TEST(HissNoise, LimitsOfTheScaling) {
  EXPECT_EQ(HissNoise(0), -1.0);
  EXPECT_EQ(HissNoise(32767), 1.0);
  EXPECT_NEAR(HissNoise(16383), -0.0000305, 1e-7);
  EXPECT_NEAR(HissNoise(16384), 0.0000305, 1e-7);
  EXPECT_LT(HissNoise(16383), 0.0);
  EXPECT_GT(HissNoise(16384), 0.0);
  // The single-precision steps: the result is a float value.
  EXPECT_EQ(HissNoise(12345), static_cast<double>(static_cast<float>(HissNoise(12345))));
}

// Over 2^20 draws, two default-constructed generators agree draw for draw, the one seeded with
// 12345 departs somewhere, and the draws reach both 0 and 32767.
TEST(HissGenerator, FifteenBitRangeReproducibleAndSeedable) {
  HissGenerator a, b, c;
  c.Seed(12345);
  int lo = 32767, hi = 0;
  bool differs = false;
  for (int i = 0; i < 1 << 20; ++i) {
    const int r = a.Next();
    EXPECT_EQ(r, b.Next());
    if (c.Next() != r) differs = true;
    lo = std::min(lo, r);
    hi = std::max(hi, r);
  }
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 32767);
  EXPECT_TRUE(differs);
}

// Filling a stretch gives exactly the draws of one call at a time and leaves the same state, for every
// length around the four-way stride.
TEST(HissGenerator, FillMatchesOneDrawAtATime) {
  // Lengths 0 through 13 run back to back on the same pair, so each Fill starts where the last one
  // ended; 13 is also the size of the draws array.
  HissGenerator single, filled;
  for (int length = 0; length <= 13; ++length) {
    int draws[13];
    filled.Fill(draws, length);
    for (int i = 0; i < length; ++i) ASSERT_EQ(draws[i], single.Next()) << length << " " << i;
  }
  EXPECT_EQ(filled.Next(), single.Next());
}

// With silent input only hiss reaches the output, scaled by 0.0001 and unity level. The peak stays
// at or under 0.0001, and over 5000 draws it comes within 10% of that.
TEST_F(OrvoAt176k, HissIsSharedByBothChannelsAndStaysTiny) {
  orvo.hiss = true;
  std::vector<double> left(5000, 0.0), right(5000, 0.0);
  double* channels[2] = {left.data(), right.data()};
  orvo.ProcessOversampled(channels, 5000);
  double peak = 0;
  for (int i = 0; i < 5000; ++i) {
    EXPECT_EQ(left[i], right[i]);
    peak = std::max(peak, std::fabs(left[i]));
  }
  EXPECT_LE(peak, 0.0001 * (1.0 / 1.8 * 1.8));
  EXPECT_GT(peak, 0.00009);
}

// Counts of zero and below must return before any sample is read or written and before any state
// changes.
TEST_F(OrvoAt176k, EmptyBlocksTouchNothing) {
  orvo.hiss = true;
  Run(std::vector<double>(100, 0.02));
  const double envelope = orvo.envelope, gain = orvo.loopGain, lastOut = orvo.emphasis.lastOut[0];
  double left = 7.0, right = 8.0;
  double* channels[2] = {&left, &right};
  for (int count : {0, -5}) orvo.ProcessOversampled(channels, count);
  EXPECT_EQ(left, 7.0);
  EXPECT_EQ(right, 8.0);
  EXPECT_EQ(orvo.envelope, envelope);
  EXPECT_EQ(orvo.loopGain, gain);
  EXPECT_EQ(orvo.emphasis.lastOut[0], lastOut);
}

// Inputs of 50 and 12 would be pulled in by saturation, so getting them back unchanged shows no
// stage ran. The recursive state read afterwards equals what was captured before bypass.
TEST_F(OrvoAt176k, BypassPassesEverySampleUnchangedAndFreezesTheState) {
  orvo.saturate = true;
  orvo.hiss = true;
  orvo.bright = false;
  Run(std::vector<double>(300, 0.05));
  const double envelope = orvo.envelope, gain = orvo.loopGain;
  const FirstOrderSection emphasis = orvo.emphasis, tone = orvo.tone;
  orvo.bypass = true;
  const std::vector<double> input = {50.0, -20.0, 0.3, 12.0};
  EXPECT_EQ(Run(input, input), input);  // the first sample too: no saturation anywhere
  EXPECT_EQ(orvo.envelope, envelope);
  EXPECT_EQ(orvo.loopGain, gain);
  EXPECT_EQ(orvo.emphasis.lastOut[1], emphasis.lastOut[1]);
  EXPECT_EQ(orvo.tone.lastIn[0], tone.lastIn[0]);
}

// With bright on, the tone section is skipped entirely, so its memory keeps the values from the
// last block that used it.
TEST_F(OrvoAt176k, BrightFreezesTheToneSection) {
  orvo.bright = false;
  Run(std::vector<double>(200, 0.03));
  const FirstOrderSection frozen = orvo.tone;
  orvo.bright = true;
  Run(std::vector<double>(200, -0.04));
  EXPECT_EQ(orvo.tone.lastIn[0], frozen.lastIn[0]);
  EXPECT_EQ(orvo.tone.lastOut[1], frozen.lastOut[1]);
}

}  // namespace
