// The engine against hostile input: samples that are not finite, and long silence that would otherwise
// leave the recursive states subnormal.
#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/orvo.h"
#include "framework/host_float.h"

namespace {

struct Voicing {
  bool saturate, hiss, bright, mono;
};

void Prepare(Orvo& orvo, int rate, const Voicing& v) {
  orvo.Prepare(rate, 256);
  orvo.level = 0.7;
  orvo.sustain = 0.0;
  orvo.SetMix(0.8);
  orvo.saturate = v.saturate;
  orvo.hiss = v.hiss;
  orvo.bright = v.bright;
  orvo.monoInput = v.mono;
}

// Two channels of a decaying pluck, processed in 256-frame blocks; returns left then right.
std::vector<double> Render(Orvo& orvo, std::vector<double> left, std::vector<double> right) {
  for (size_t done = 0; done < left.size(); done += 256) {
    double* channels[2] = {left.data() + done, right.data() + done};
    orvo.ProcessFrames(channels, static_cast<int>(std::min<size_t>(256, left.size() - done)));
  }
  left.insert(left.end(), right.begin(), right.end());
  return left;
}

std::vector<double> Pluck(size_t frames, double amplitude) {
  std::vector<double> s(frames);
  for (size_t i = 0; i < frames; ++i)
    s[i] = amplitude * std::exp(-0.0005 * static_cast<double>(i)) * std::sin(0.05 * static_cast<double>(i));
  return s;
}

// A bad sample in one channel acts exactly as a silent one: the rest of the render is bit for bit the
// render of an engine that got 0.0 there, in every voicing, with and without oversampling.
TEST(Robustness, NonFiniteInputActsAsSilenceAndPoisonsNothing) {
  const double bad[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                        -std::numeric_limits<double>::infinity()};
  const Voicing voicings[] = {
      {true, true, false, false}, {false, false, true, false}, {false, true, false, true}};
  for (int rate : {44100, 96000}) {
    for (const Voicing& v : voicings) {
      for (double value : bad) {
        std::vector<double> left = Pluck(4000, 0.3), right = Pluck(4000, 0.2);
        std::vector<double> silent = left;
        silent[1000] = 0.0;
        left[1000] = value;
        Orvo poisoned, clean;
        Prepare(poisoned, rate, v);
        Prepare(clean, rate, v);
        const std::vector<double> out = Render(poisoned, left, right);
        EXPECT_EQ(out, Render(clean, silent, right)) << rate << " " << value << " sat " << v.saturate;
        EXPECT_TRUE(std::isfinite(poisoned.envelope) && std::isfinite(poisoned.loopGain));
      }
    }
  }
}

// The largest float a host can send, full scale in both channels, with the input gain raised: every
// voicing keeps finite output and state.
TEST(Robustness, LargestHostSamplesStayFinite) {
  for (int flags = 0; flags < 16; ++flags) {
    const Voicing v{(flags & 1) != 0, (flags & 2) != 0, (flags & 4) != 0, (flags & 8) != 0};
    Orvo orvo;
    Prepare(orvo, 44100, v);
    orvo.sustain = 1.0;
    orvo.SetInputGainDb(24.0);
    std::vector<double> left(2048), right(2048);
    for (size_t i = 0; i < left.size(); ++i) {
      left[i] = (i / 64) % 2 ? FLT_MAX : -FLT_MAX;
      right[i] = -left[i];
    }
    for (double y : Render(orvo, left, right)) ASSERT_TRUE(std::isfinite(y)) << "flags " << flags;
  }
}

bool Subnormal(double x) { return std::fpclassify(x) == FP_SUBNORMAL; }

// Seconds of silence after a note (the voicing's sections reach the subnormal range within a fraction of
// a second), without oversampling (the resampling filters and their offset do not run) and without hiss:
// no state of the voicing is left subnormal, and no sample is as the host receives it in single
// precision, where the tail passes through the subnormal range long before the double's does. The
// caller's floating-point modes are the same after every block as before it.
TEST(Robustness, LongSilenceLeavesNothingSubnormal) {
  // The control bits only: the low six bits are sticky exception flags that any arithmetic may raise.
  constexpr unsigned kFlags = 0x3F;
  const unsigned modes = _mm_getcsr() & ~kFlags;
  for (int rate : {96000, 44100}) {
    Orvo orvo;
    Prepare(orvo, rate, {false, false, false, false});
    std::vector<double> left = Pluck(static_cast<size_t>(rate), 0.5);
    left.resize(static_cast<size_t>(rate) * 5, 0.0);
    const std::vector<double> right = left;
    const std::vector<double> out = Render(orvo, left, right);
    EXPECT_EQ(_mm_getcsr() & ~kFlags, modes);
    size_t subnormal = 0;
    for (double y : out) subnormal += std::fpclassify(ToHostFloat(y)) == FP_SUBNORMAL;
    EXPECT_EQ(subnormal, 0u) << rate;
    for (int c = 0; c < 2; ++c) {
      for (double state :
           {orvo.emphasis.lastIn[c], orvo.emphasis.lastOut[c], orvo.tone.lastIn[c], orvo.tone.lastOut[c]})
        EXPECT_FALSE(Subnormal(state)) << rate;
    }
  }
}

}  // namespace
