// The LV2 plug-in's timing and bypass: the latency port reports the delay the effect really has at each
// rate, and switching the host's bypass or the plug-in's own Bypass, once or under automation, is as
// smooth as the signal itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "tests/lv2/lv2_test_host.h"

namespace {

using lv2_test::Channels;
using lv2_test::TestInstance;
using orvo_lv2::kEnabledPort;

// The reported latency is within one sample of where an impulse comes out; the resampling below 96 kHz
// delays it by a few samples, and from 96 kHz up there is none.
TEST(Lv2Latency, TheLatencyPortMatchesTheImpulseDelayAtEveryRate) {
  for (int rate : {44100, 48000, 88200, 96000, 192000}) {
    TestInstance fx(1, rate);
    fx.SetControl(kHiss, 0.0f);
    fx.SetControl(kSaturation, 0.0f);
    Channels input{std::vector<float>(4096, 0.0f)};
    input[0][2048] = 0.1f;
    const Channels out = fx.Render(input, 512);
    const auto peak = std::max_element(out[0].begin() + 2048, out[0].end(),
                                       [](float a, float b) { return std::fabs(a) < std::fabs(b); });
    const int delay = static_cast<int>(peak - out[0].begin()) - 2048;
    EXPECT_LE(std::abs(static_cast<int>(fx.latency) - delay), 1) << rate << " Hz, impulse at " << delay;
    if (rate < 96000)
      EXPECT_GE(fx.latency, 3.0f) << rate;
    else
      EXPECT_EQ(fx.latency, 0.0f) << rate;
  }
}

// A 220 Hz sine, rendered while `port` follows `onAt` (true: processing) from one 480-frame run to the
// next; returns the largest second difference of the output after the first 100 ms.
float LargestCurvature(uint32_t port, bool (*onAt)(int run)) {
  constexpr int kRate = 48000, kRun = 480, kRuns = 150;
  TestInstance fx(1, kRate);
  fx.SetControl(kHiss, 0.0f);
  float largest = 0.0f;
  std::vector<float> previous;
  for (int run = 0; run < kRuns; ++run) {
    Channels input{std::vector<float>(kRun)};
    for (int s = 0; s < kRun; ++s)
      input[0][static_cast<size_t>(s)] =
          0.5f * static_cast<float>(std::sin(2.0 * std::numbers::pi * 220.0 * (run * kRun + s) / kRate));
    const bool on = onAt(run);
    fx.SetControl(port, port == kEnabledPort ? (on ? 1.0f : 0.0f) : (on ? 0.0f : 1.0f));
    const std::vector<float> out = fx.Render(input, kRun)[0];
    previous.insert(previous.end(), out.begin(), out.end());
  }
  for (size_t n = kRate / 10; n + 1 < previous.size(); ++n)
    largest = std::max(largest, std::fabs(previous[n + 1] - 2.0f * previous[n] + previous[n - 1]));
  return largest;
}

TEST(Lv2Bypass, SwitchingIsAsSmoothAsTheSignal) {
  for (uint32_t port : {kEnabledPort, uint32_t(kBypass)}) {
    const float processed = LargestCurvature(port, [](int) { return true; });
    const float bypassed = LargestCurvature(port, [](int) { return false; });
    const float steady = std::max(processed, bypassed);
    const float once = LargestCurvature(port, [](int run) { return run < 75; });
    const float back = LargestCurvature(port, [](int run) { return run >= 75; });
    const float automated = LargestCurvature(port, [](int run) { return (run / 10) % 2 == 0; });
    EXPECT_LE(once, steady) << "port " << port << ": " << once << " against " << steady;
    EXPECT_LE(back, steady) << "port " << port << ": " << back << " against " << steady;
    EXPECT_LE(automated, steady) << "port " << port << ": " << automated << " against " << steady;
  }
}

// A host that compensates latency delays a parallel dry path by the reported latency; the effect's
// output then sums with it in phase, with no comb notch. For each sine below 10 kHz, the steady level of
// dry + effect is compared with the in-phase sum of the two levels, and with the effect's own Bypass on,
// with twice the dry level.
TEST(Lv2Latency, ADryAndEffectSumWithCompensatedLatencyHasNoCombNotch) {
  constexpr int kFrames = 24000, kTail = 4800;
  const auto rms = [](const std::vector<float>& x) {
    double sum = 0.0;
    for (size_t n = x.size() - kTail; n < x.size(); ++n) sum += static_cast<double>(x[n]) * x[n];
    return std::sqrt(sum / kTail);
  };
  const auto db = [](double ratio) { return 20.0 * std::log10(ratio); };
  for (int rate : {44100, 48000}) {
    for (double hz : {100.0, 500.0, 1000.0, 2000.0, 4000.0, 6000.0, 8000.0, 10000.0}) {
      Channels input{std::vector<float>(kFrames)};
      for (int n = 0; n < kFrames; ++n)
        input[0][static_cast<size_t>(n)] =
            0.25f * static_cast<float>(std::sin(2.0 * std::numbers::pi * hz * n / rate));
      for (float bypass : {0.0f, 1.0f}) {
        TestInstance fx(1, rate);
        fx.SetControl(kHiss, 0.0f);
        fx.SetControl(kSaturation, 0.0f);
        fx.SetControl(kBypass, bypass);
        const std::vector<float> wet = fx.Render(input, 256)[0];
        const auto delay = static_cast<size_t>(fx.latency);
        std::vector<float> dry(kFrames, 0.0f), sum(kFrames);
        std::copy(input[0].begin(), input[0].end() - static_cast<std::ptrdiff_t>(delay), dry.begin() + delay);
        for (size_t n = 0; n < sum.size(); ++n) sum[n] = dry[n] + wet[n];
        const double inPhase = rms(dry) + rms(wet);
        EXPECT_LT(std::fabs(db(rms(sum) / inPhase)), 1.0)
            << rate << " Hz rate, " << hz << " Hz, Bypass " << bypass << ": sum " << db(rms(sum) / rms(dry))
            << " dB, in phase " << db(inPhase / rms(dry)) << " dB against the dry level";
        if (bypass > 0.5f) {
          EXPECT_NEAR(db(rms(sum) / (2.0 * rms(dry))), 0.0, 1e-3) << rate << ", " << hz;
        }
      }
    }
  }
}

}  // namespace
