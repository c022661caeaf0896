// The engine's default arithmetic against its reference arithmetic, and the vector tanh behind the
// default soft clip against an 80-bit reference.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <vector>

#include "engine/orvo.h"
#include "engine/soft_clip.h"

// The four-lane kernel is inlined into the test; no vector crosses a call.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace {

// Error of `value` in units in the last place of the correctly rounded tanh(u).
double UlpError(double value, double u) {
  const long double reference = tanhl(static_cast<long double>(u));
  const double rounded = static_cast<double>(reference);
  const double ulp = std::nextafter(std::fabs(rounded), INFINITY) - std::fabs(rounded);
  return static_cast<double>(fabsl(static_cast<long double>(value) - reference)) / ulp;
}

TEST(VectorTanh, WithinTwoAndAHalfUlpAndMostlyWithinOne) {
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> logMagnitude(std::log(1e-12), std::log(40.0));
  double worst = 0.0;
  int overOne = 0;
  const int count = 2000000;
  for (int i = 0; i < count; ++i) {
    const double u = (i % 2 ? -1.0 : 1.0) * std::exp(logMagnitude(random));
    const double t = soft_clip::Tanh<2>(soft_clip::Vector<2>::Double{u, 0.0})[0];
    const double error = UlpError(t, u);
    worst = std::max(worst, error);
    overOne += error > 1.0;
  }
  EXPECT_LT(worst, 2.5);
  EXPECT_LT(overOne, count / 100);
}

TEST(VectorTanh, EdgesOfTheRange) {
  using Pair = soft_clip::Vector<2>::Double;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    double u, expected;
  } cases[] = {{0.0, 0.0}, {20.0, 1.0}, {1e300, 1.0}, {INFINITY, 1.0}, {-INFINITY, -1.0}, {1e-300, 1e-300}};
  for (const auto& c : cases) {
    const double t = soft_clip::Tanh<2>(Pair{c.u, -c.u})[0];
    EXPECT_EQ(t, c.expected) << c.u;
    EXPECT_EQ(soft_clip::Tanh<2>(Pair{-c.u, c.u})[0], -c.expected) << c.u;  // odd, down to the sign of 0
    EXPECT_EQ(std::signbit(soft_clip::Tanh<2>(Pair{-c.u, 0.0})[0]), !std::signbit(c.u) || c.u == 0.0);
  }
  EXPECT_TRUE(std::isnan(soft_clip::Tanh<2>(Pair{nan, 0.5})[0]));
  EXPECT_TRUE(std::isnan(soft_clip::Tanh<2>(Pair{0.01, nan})[1]));
}

// A lane's result does not depend on the lanes beside it, whichever way of evaluating they call for: the
// saturation passes cut blocks into vectors wherever the block starts.
TEST(VectorTanh, EachLaneHangsOnItsOwnArgumentOnly) {
  using Pair = soft_clip::Vector<2>::Double;
  using Quad = soft_clip::Vector<4>::Double;
  // 0.0302435... is one where the two series round differently.
  const double arguments[] = {1e-9, 0.01, 0.030243557004329839, 0.0313, 0.1, 0.124, 0.126, 0.9, 19.0, 25.0};
  for (const double x : arguments) {
    const double alone = soft_clip::Tanh<2>(Pair{x, x})[0];
    for (const double beside : arguments) {
      EXPECT_EQ(soft_clip::Tanh<2>(Pair{x, beside})[0], alone) << x << " beside " << beside;
      EXPECT_EQ(soft_clip::Tanh<4>(Quad{beside, beside, x, beside})[2], alone) << x << " beside " << beside;
    }
  }
}

// The block pass (whichever instruction set the processor gets) gives the two-lane kernel's bits, with
// block lengths that leave every possible tail.
TEST(SoftClipBlock, SameBitsAsTheKernelForEveryLength) {
  std::mt19937_64 random(3);
  std::normal_distribution<double> spread(0.0, 4.0);
  for (int length = 0; length <= 9; ++length) {
    std::vector<double> samples(static_cast<size_t>(length));
    for (double& s : samples) s = spread(random) * (random() % 2 ? 1.0 : 0.05);
    std::vector<double> clipped = samples;
    SoftClipBlock(clipped.data(), length);
    for (int i = 0; i < length; ++i) {
      const double x = samples[static_cast<size_t>(i)];
      EXPECT_EQ(clipped[static_cast<size_t>(i)], soft_clip::Clip<2>(soft_clip::Vector<2>::Double{x, x})[0])
          << x;
      EXPECT_NEAR(clipped[static_cast<size_t>(i)], SoftClipReference(x), 4e-15 * std::fabs(x) + 1e-300);
    }
  }
}

// The detector's limit decides exactly as scaling and comparing would, for the mono and the stereo
// scale, on the hundred doubles either side of it.
TEST(DetectorLimit, SameDecisionAsTheScaledComparison) {
  for (const double scale : {9.0, 4.5}) {
    const double limit = Orvo::DetectorLimit(scale);
    double s = limit;
    for (int i = 0; i < 100; ++i) s = std::nextafter(s, 0.0);
    for (int i = 0; i < 200; ++i, s = std::nextafter(s, INFINITY)) {
      ASSERT_EQ(s * scale > 0.7, s > limit) << scale << " " << s;
    }
    EXPECT_FALSE(limit * scale > 0.7);
    EXPECT_TRUE(std::nextafter(limit, INFINITY) * scale > 0.7);
  }
}

// Guitar-like input: plucked notes with a few partials, restarted every 1.3 s, and a little noise; the
// second channel is a different mix of the same notes, or silent for the mono layout.
void FillGuitar(std::vector<double>& left, std::vector<double>& right, size_t start, int rate, bool stereo,
                std::minstd_rand& noise) {
  constexpr double kTwoPi = 6.283185307179586;
  for (size_t i = 0; i < left.size(); ++i) {
    const double t = static_cast<double>(start + i) / rate;
    const double sincePluck = std::fmod(t, 1.3);
    const double decay = std::exp(-2.5 * sincePluck);
    const double pluck =
        0.5 * decay *
        (std::sin(kTwoPi * 110 * t) + 0.5 * std::sin(kTwoPi * 220.7 * t) + 0.25 * std::sin(kTwoPi * 331 * t));
    const double hum = 1e-3 * (static_cast<double>(noise()) / 2147483646.0 - 0.5);
    left[i] = pluck + hum;
    right[i] = stereo ? 0.8 * pluck + 0.1 * decay * std::sin(kTwoPi * 147 * t) : 0.0;
  }
}

// Every voicing at the three common rates, mono and stereo: the float output of the default arithmetic
// stays within 1e-6 of the reference arithmetic's. ORVO_COMPARE_SECONDS sets the length (60 for the full
// check; a few seconds by default, so the suite stays quick under the sanitizers).
TEST(Arithmetic, DefaultMatchesReferenceAtTheFloatOutput) {
  const char* configured = std::getenv("ORVO_COMPARE_SECONDS");
  const double seconds = configured ? std::atof(configured) : 2.0;
  constexpr int kBlock = 512;
  double worst = 0.0;
  bool anyDoubleDiffers = false;
  for (int rate : {44100, 48000, 96000}) {
    for (bool stereo : {true, false}) {
      for (int flags = 0; flags < 8; ++flags) {
        Orvo engines[2];
        for (int e = 0; e < 2; ++e) {
          Orvo& o = engines[e];
          o.Prepare(rate, kBlock);
          o.level = 0.6;
          o.sustain = 0.3;
          o.SetAttackMs(300);
          o.SetMix(0.85);
          o.saturate = flags & 1;
          o.hiss = flags & 2;
          o.bright = flags & 4;
          o.monoInput = !stereo;
          o.exactArithmetic = e == 1;
        }
        std::minstd_rand noise(11);
        std::vector<double> left(kBlock), right(kBlock);
        double blockWorst = 0.0;
        const size_t frames = static_cast<size_t>(seconds * rate);
        for (size_t done = 0; done < frames; done += kBlock) {
          FillGuitar(left, right, done, rate, stereo, noise);
          std::vector<double> exactLeft = left, exactRight = right;
          double* fast[2] = {left.data(), right.data()};
          double* exact[2] = {exactLeft.data(), exactRight.data()};
          engines[0].ProcessFrames(fast, kBlock);
          engines[1].ProcessFrames(exact, kBlock);
          for (int i = 0; i < kBlock; ++i) {
            for (auto [a, b] : {std::pair{left[i], exactLeft[i]}, std::pair{right[i], exactRight[i]}}) {
              anyDoubleDiffers |= a != b;
              blockWorst =
                  std::max<double>(blockWorst, std::fabs(static_cast<float>(a) - static_cast<float>(b)));
            }
          }
        }
        EXPECT_LE(blockWorst, 1e-6) << rate << " stereo " << stereo << " flags " << flags;
        worst = std::max(worst, blockWorst);
      }
    }
  }
  EXPECT_TRUE(anyDoubleDiffers);  // the two paths are both in use
  RecordProperty("worst_float_difference", std::to_string(worst));
  std::printf("worst float difference over %.0f s per case: %g\n", seconds, worst);
}

}  // namespace
