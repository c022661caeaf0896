// The LV2 adapter's audio path: any split of a stream into runs gives the output of one long run, port
// changes land at run boundaries, the host's bypass, activation, block sizing and the port mapping.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

#include "tests/lv2/lv2_test_host.h"

namespace {

using lv2_test::Channels;
using lv2_test::TestInstance;
using lv2_test::TestSignal;
using orvo_lv2::kEnabledPort;

struct Layout {
  int channels;
  int rate;
};

class Lv2Split : public ::testing::TestWithParam<Layout> {};

// Hosts split blocks at every automation point: runs of 1, 17, 64, 333 and 1024 frames in one stream,
// with the hiss on, must give exactly what one long run gives, and so must a host whose longest block is
// shorter than the adapter's own.
TEST_P(Lv2Split, AnySplitOfTheStreamGivesTheOutputOfOneLongRun) {
  const Layout layout = GetParam();
  const Channels input = TestSignal(layout.channels, layout.rate, 9000);
  TestInstance whole(layout.channels, layout.rate);
  const Channels expected = whole.Render(input, 9000);
  EXPECT_GT(std::fabs(expected[0][8000]), 1e-4f);  // the effect is audible, not silent

  TestInstance split(layout.channels, layout.rate);
  EXPECT_EQ(split.Render(input, {1, 17, 64, 333, 1024}), expected);
  TestInstance small(layout.channels, layout.rate, {.maxBlockLength = 64});
  EXPECT_EQ(small.adapter->BlockFrames(), 64);
  EXPECT_EQ(small.Render(input, {64, 7, 50}), expected);
}

INSTANTIATE_TEST_SUITE_P(Layouts, Lv2Split,
                         ::testing::Values(Layout{1, 44100}, Layout{2, 44100}, Layout{1, 48000},
                                           Layout{2, 96000}));

// A control change is applied at the start of the run that follows it: the same change made at the same
// frame gives the same output however the runs around it are cut, and a different one differs from there.
TEST(Lv2Ports, AChangeLandsAtTheRunBoundaryWhereTheHostMadeIt) {
  const Channels input = TestSignal(2, 44100, 6000);
  auto render = [&](const std::vector<int>& before, float sustain) {
    TestInstance fx(2, 44100);
    Channels head(2), tail(2);
    for (int c = 0; c < 2; ++c) {
      head[c].assign(input[c].begin(), input[c].begin() + 3000);
      tail[c].assign(input[c].begin() + 3000, input[c].end());
    }
    Channels out = fx.Render(head, before);
    fx.SetControl(kSustain, sustain);
    fx.SetControl(kBrightMod, 1.0f);
    const Channels rest = fx.Render(tail, {333, 1});
    for (int c = 0; c < 2; ++c) out[c].insert(out[c].end(), rest[c].begin(), rest[c].end());
    return out;
  };
  const Channels reference = render({3000}, 80.0f);
  EXPECT_EQ(render({1000, 7, 1993}, 80.0f), reference);
  const Channels other = render({3000}, 20.0f);
  EXPECT_TRUE(std::equal(other[0].begin(), other[0].begin() + 3000, reference[0].begin()));
  EXPECT_NE(other[0][5000], reference[0][5000]);
}

// Port values reach the parameters as a host's automation does; toggles read any value above 0 as on, and
// values that are no number leave the parameter alone.
TEST(Lv2Ports, PortValuesBecomeParameterValues) {
  struct Case {
    uint32_t port;
    float value;
    double expected;
  };
  const Case cases[] = {
      {kLevel, 25.0f, 25.0},    {kAttack, 0.0f, 0.0},
      {kDryWet, 40.0f, 40.0},   {kDryWet, 40.4f, 40.0},
      {kHiss, 0.3f, 1.0},       {kSaturation, 0.0f, 0.0},
      {kBypass, 1.0f, 1.0},     {kSustain, 250.0f, 100.0},
      {kBrightMod, -1.0f, 0.0}, {kSustain, std::numeric_limits<float>::quiet_NaN(), 50.0},
      {kLevel, INFINITY, 70.0},
  };
  for (const Case& c : cases) {
    TestInstance fx(1, 44100);
    fx.SetControl(c.port, c.value);
    fx.Render(TestSignal(1, 44100, 16), 16);
    EXPECT_NEAR(fx.Values()[c.port], c.expected, 1e-9) << "port " << c.port << " value " << c.value;
  }
  TestInstance fx(1, 44100);
  fx.SetControl(kLevel, 25.0f);
  fx.Render(TestSignal(1, 44100, 16), 16);
  EXPECT_DOUBLE_EQ(fx.adapter->Plugin().engine.level, 0.5);  // the square-root taper of Level
}

// lv2:enabled at 0 (the host's bypass) and the plug-in's own Bypass from the start pass the input unchanged
// but for the reported latency, in both layouts.
TEST(Lv2Ports, BypassPassesTheInputDelayedByTheLatency) {
  for (int channels : {1, 2}) {
    for (uint32_t port : {kEnabledPort, uint32_t(kBypass)}) {
      const Channels input = TestSignal(channels, 44100, 2000);
      TestInstance fx(channels, 44100);
      fx.SetControl(port, port == kEnabledPort ? 0.0f : 1.0f);
      const Channels out = fx.Render(input, {100, 3});
      const size_t delay = static_cast<size_t>(fx.latency);
      EXPECT_GT(delay, 0u);
      for (int c = 0; c < channels; ++c) {
        const auto& in = input[static_cast<size_t>(c)];
        Channels::value_type expected(delay, 0.0f);
        expected.insert(expected.end(), in.begin(), in.end() - static_cast<ptrdiff_t>(delay));
        EXPECT_EQ(out[static_cast<size_t>(c)], expected) << channels << " port " << port;
      }
    }
  }
}

// From 96 kHz up nothing is resampled and, with the hiss off, a note's tail decays through the float range;
// the host's bypass passes denormal-level input unprocessed. No output sample is subnormal either way.
TEST(Lv2Ports, NoSubnormalSampleReachesTheHost) {
  for (int rate : {96000, 192000}) {
    Channels input(1, std::vector<float>(static_cast<size_t>(rate) * 3, 0.0f));
    for (int s = 0; s < rate / 2; ++s)
      input[0][s] = 0.5f * std::exp(-8.0f * s / rate) * std::sin(6.2832f * 220.0f * s / rate);
    for (size_t s = static_cast<size_t>(rate) * 2; s < input[0].size(); ++s)
      input[0][s] = ((s * 7919) % 2001 - 1000.0f) * 1e-41f;
    for (float enabled : {1.0f, 0.0f}) {
      TestInstance fx(1, rate);
      fx.SetControl(kHiss, 0.0f);
      fx.SetControl(kEnabledPort, enabled);
      const Channels output = fx.Render(input, 512);
      int subnormal = 0;
      for (float y : output[0]) subnormal += std::fpclassify(y) == FP_SUBNORMAL;
      EXPECT_EQ(subnormal, 0) << rate << " enabled " << enabled;
    }
  }
}

// A run with an audio port left unconnected cannot process; the outputs the host did connect are silent.
TEST(Lv2Ports, AnUnconnectedAudioPortSilencesTheConnectedOutputs) {
  TestInstance fx(2, 44100);
  std::vector<float> left(64, 0.5f), out(64, 0.5f);
  fx.adapter->ConnectPort(orvo_lv2::AudioInPort(0), left.data());
  fx.adapter->ConnectPort(orvo_lv2::AudioOutPort(2, 0), out.data());
  fx.adapter->Run(64);
  EXPECT_EQ(out, std::vector<float>(64, 0.0f));
}

// Activating again after processing starts from a fresh engine with the current settings, so the output
// is what a new instance with those settings gives.
TEST(Lv2Lifecycle, ActivatingAgainRendersLikeANewInstance) {
  const Channels input = TestSignal(2, 48000, 3000);
  TestInstance fresh(2, 48000);
  fresh.SetControl(kSustain, 90.0f);
  const Channels expected = fresh.Render(input, 256);

  TestInstance reused(2, 48000);
  reused.SetControl(kSustain, 90.0f);
  reused.Render(TestSignal(2, 48000, 5000), 256);
  reused.adapter->Deactivate();
  reused.adapter->Activate();
  EXPECT_EQ(reused.Values()[kSustain], 90.0);
  EXPECT_EQ(reused.Render(input, 256), expected);
}

// The adapter's block follows the host's longest block up to its own limit.
TEST(Lv2Lifecycle, BlockSizeComesFromTheHostsOptions) {
  struct Case {
    lv2_test::HostOptions options;
    int32_t expected;
  };
  const Case cases[] = {
      {{.mapUris = true, .maxBlockLength = 0}, orvo_lv2::OrvoLv2::kMaxBlockFrames},
      {{.mapUris = true, .maxBlockLength = 1}, 1},
      {{.mapUris = true, .maxBlockLength = 128}, 128},
      {{.mapUris = true, .maxBlockLength = 8192}, orvo_lv2::OrvoLv2::kMaxBlockFrames},
      {{.mapUris = false, .maxBlockLength = 128}, orvo_lv2::OrvoLv2::kMaxBlockFrames},
  };
  for (const Case& c : cases) {
    TestInstance fx(1, 44100, c.options);
    EXPECT_EQ(fx.adapter->BlockFrames(), c.expected) << c.options.maxBlockLength;
    EXPECT_EQ(fx.adapter->Plugin().BlockSize(), c.expected);
  }
}

TEST(Lv2Lifecycle, InstantiationRefusesRatesAndLayoutsItCannotServe) {
  for (double rate : {0.0, -44100.0, std::numeric_limits<double>::quiet_NaN(), 1e12})
    EXPECT_THROW(orvo_lv2::OrvoLv2(1, rate, nullptr), std::invalid_argument) << rate;
  EXPECT_THROW(orvo_lv2::OrvoLv2(3, 44100.0, nullptr), std::invalid_argument);
  orvo_lv2::OrvoLv2 fx(2, 8000.0, nullptr);
  EXPECT_EQ(fx.Plugin().engine.oversampling, 22);
}

TEST(Lv2Ports, SymbolsComeFromTheParameterNames) {
  TestInstance fx(1, 44100);
  const char* expected[] = {"level",       "attack",  "sustain",    "analog_saturation",
                            "analog_hiss", "dry_wet", "bright_mod", "bypass"};
  for (int32_t i = 0; i < 8; ++i)
    EXPECT_EQ(orvo_lv2::PortSymbol(*fx.adapter->Plugin().ParamAt(i)), expected[i]);
  PluginParam odd;
  odd.DefineFloat("  2nd -- Gain (dB) ", 0.0, 0.0, 1.0, 0.1, "", "", 1.0);
  EXPECT_EQ(orvo_lv2::PortSymbol(odd), "p_2nd_gain_db");
}

}  // namespace
