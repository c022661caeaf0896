// The render callback: stereo and mono layouts, master bypass, block-length changes and frame counts the
// host gets wrong.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "module/aax_describe.h"
#include "plugin/tarvik_orvo.h"
#include "tests/aax/aax_test_support.h"

namespace {

using aax_test::ProbePlugin;
using aax_test::TestInstance;
using Buffers = std::vector<std::vector<float>>;

// Input channel c holds c + 1 + s / 1000 at sample s, so channels and positions are told apart.
Buffers Ramp(int channels, int32_t length) {
  Buffers b(static_cast<size_t>(channels), std::vector<float>(static_cast<size_t>(length)));
  for (int c = 0; c < channels; ++c)
    for (int32_t s = 0; s < length; ++s) b[c][s] = float(c + 1) + float(s) / 1000.0f;
  return b;
}

Buffers Untouched(int channels, int32_t length) {
  return Buffers(static_cast<size_t>(channels), std::vector<float>(static_cast<size_t>(length), -7.0f));
}

TEST(RenderBlock, StereoAndMonoPassTheirChannels) {
  for (int channels : {1, 2}) {
    SCOPED_TRACE(channels);
    auto* probe = new ProbePlugin();
    TestInstance fx(probe, channels);
    Buffers in = Ramp(channels, 1024), out = Untouched(channels, 1024);
    EXPECT_EQ(fx.Render(in, out, 1024), "attach input buffers: 0 - 2\n");
    EXPECT_EQ(out, in);
    EXPECT_EQ(probe->processed, 1);
    if (channels == 1) {
      EXPECT_EQ(probe->secondInputSample, 0.0);  // the unconnected input reads silence
    }
  }
}

TEST(RenderBlock, MasterBypassPassesTheInputWithoutProcessing) {
  TestInstance fx(static_cast<TarvikOrvo*>(CreateEffectInstance()), 2);
  for (int i = 0; i < 8; ++i) fx.params.UpdatePosition(std::to_string(i + 1).c_str(), 1.0, 0);
  fx.params.UpdatePosition("", 1.0, 0);
  Buffers in = Ramp(2, 300), out = Untouched(2, 300);
  fx.Render(in, out, 300);
  EXPECT_EQ(out, in);
}

TEST(RenderBlock, ABlockLengthChangeResetsOnceAndKeepsTheInput) {
  auto* probe = new ProbePlugin();
  TestInstance fx(probe, 2);
  const int resetsAfterInit = probe->resets;
  // The first block of 512 frames is processed from its own samples after the reset, not as silence.
  for (int block = 0; block < 2; ++block) {
    Buffers in = Ramp(2, 512), out = Untouched(2, 512);
    fx.Render(in, out, 512);
    EXPECT_EQ(out, in) << block;
  }
  EXPECT_EQ(probe->resets, resetsAfterInit + 1);
  EXPECT_EQ(probe->BlockSize(), 512);

  // A short last block keeps its input too, and nothing past it is written.
  Buffers in = Ramp(2, 512), out = Untouched(2, 512);
  fx.Render(in, out, 100);
  EXPECT_EQ(probe->resets, resetsAfterInit + 2);
  for (int c = 0; c < 2; ++c) {
    EXPECT_EQ(std::vector<float>(out[c].begin(), out[c].begin() + 100),
              std::vector<float>(in[c].begin(), in[c].begin() + 100));
    EXPECT_EQ(out[c][100], -7.0f);
  }
}

TEST(RenderBlock, AMonoInstanceIsResetForItsInputsEvenAtTheInitialLength) {
  auto* probe = new ProbePlugin();
  TestInstance fx(probe, 1);
  EXPECT_TRUE(probe->secondInputConnectedAtReset);  // initialisation saw every channel connected
  const int resetsAfterInit = probe->resets;
  Buffers in = Ramp(1, 1024), out = Untouched(1, 1024);
  fx.Render(in, out, 1024);
  fx.Render(in, out, 1024);
  EXPECT_EQ(probe->resets, resetsAfterInit + 1);
  EXPECT_FALSE(probe->secondInputConnectedAtReset);

  auto* orvo = static_cast<TarvikOrvo*>(CreateEffectInstance());
  TestInstance mono(orvo, 1);
  mono.Render(in, out, 1024);
  EXPECT_TRUE(orvo->engine.monoInput);
}

TEST(RenderBlock, BadFrameCountsAreHarmless) {
  auto* probe = new ProbePlugin();
  TestInstance fx(probe, 2);
  const int resets = probe->resets;
  for (int32_t frames : {0, -1, -4096, INT_MIN}) {
    Buffers in = Ramp(2, 16), out = Untouched(2, 16);
    EXPECT_EQ(fx.Render(in, out, frames), "") << frames;
    EXPECT_EQ(out, Untouched(2, 16)) << frames;
  }
  // Longer than the documented maximum: not processed, outputs silenced, buffers left at their size.
  const int32_t huge = IPlugAAX::kMaxBlockFrames + 1;
  Buffers in = Ramp(2, huge), out = Untouched(2, huge);
  fx.Render(in, out, huge);
  EXPECT_EQ(out, Buffers(2, std::vector<float>(static_cast<size_t>(huge), 0.0f)));
  EXPECT_EQ(probe->processed, 0);
  EXPECT_EQ(probe->resets, resets);
  EXPECT_EQ(probe->BlockSize(), 1024);

  // A context without a frame count, or without an instance, renders nothing either.
  fx.context.field[aax_field::kBufferLength] = nullptr;
  fx.Render(in, out, 8);
  AAX_RenderContext empty{};
  AAX_RenderContext* contexts[2] = {nullptr, &empty};
  RenderAllInstances(contexts, contexts + 2);
  EXPECT_EQ(probe->processed, 0);
}

// Outside the initialised period there is nothing to render with; the host must hear silence, not what its
// buffers held. Uninitialising also takes the host parameters away.
TEST(RenderBlock, AfterUninitialisingTheParametersAreGoneAndBlocksAreSilent) {
  for (int channels : {1, 2}) {
    SCOPED_TRACE(channels);
    auto* probe = new ProbePlugin();
    TestInstance fx(probe, channels);
    Buffers in = Ramp(channels, 256), out = Untouched(channels, 256);
    fx.Render(in, out, 256);
    EXPECT_EQ(out, in);
    const int processed = probe->processed;

    ASSERT_EQ(fx.params.Uninitialise(), 0);
    int32_t count = -1;
    fx.params.ParameterCount(&count);
    EXPECT_EQ(count, 0);
    double position = 0.0;
    EXPECT_EQ(fx.params.Position("1", &position), -20001);
    EXPECT_EQ(probe->MasterBypass(), nullptr);

    out = Untouched(channels, 256);
    EXPECT_EQ(fx.Render(in, out, 256), "");
    EXPECT_EQ(out, Buffers(static_cast<size_t>(channels), std::vector<float>(256, 0.0f)));
    EXPECT_EQ(probe->processed, processed);
  }
}

// A note, silence while its tail decays, then noise below the smallest normal float, on both channels.
Buffers NoteSilenceAndDenormalNoise(int32_t rate) {
  Buffers b(2, std::vector<float>(static_cast<size_t>(rate) * 3, 0.0f));
  for (int32_t s = 0; s < rate / 2; ++s)
    b[0][s] = b[1][s] = 0.5f * std::exp(-8.0f * s / rate) * std::sin(6.2832f * 220.0f * s / rate);
  for (size_t s = static_cast<size_t>(rate) * 2; s < b[0].size(); ++s)
    b[0][s] = b[1][s] = ((s * 7919) % 2001 - 1000.0f) * 1e-41f;
  return b;
}

// From 96 kHz up nothing is resampled and, with the hiss off, a note's tail decays through the float range;
// denormal-level input passes the master bypass unprocessed. The host receives no subnormal sample either
// way, and still the note.
TEST(RenderBlock, NoSubnormalSampleReachesTheHost) {
  for (int32_t rate : {96000, 192000}) {
    for (bool bypassed : {false, true}) {
      SCOPED_TRACE(testing::Message() << rate << (bypassed ? " bypassed" : ""));
      TestInstance fx(CreateEffectInstance(), 2, static_cast<float>(rate));
      // As a host does after initialising: every parameter at its position, then Analog Hiss off.
      for (int i = 1; i <= 8; ++i) {
        double position = 0.0;
        fx.params.Position(std::to_string(i).c_str(), &position);
        fx.params.UpdatePosition(std::to_string(i).c_str(), position, 0);
      }
      fx.params.UpdatePosition("5", 0.0, 0);
      fx.params.UpdatePosition("", bypassed ? 1.0 : 0.0, 0);
      const Buffers in = NoteSilenceAndDenormalNoise(rate);
      Buffers out(2, std::vector<float>(in[0].size()));
      constexpr int32_t kBlock = 4096;
      for (size_t done = 0; done < in[0].size(); done += kBlock) {
        const int32_t frames = static_cast<int32_t>(std::min<size_t>(kBlock, in[0].size() - done));
        Buffers blockIn(2), blockOut(2, std::vector<float>(static_cast<size_t>(frames)));
        for (int c = 0; c < 2; ++c) blockIn[c].assign(in[c].begin() + done, in[c].begin() + done + frames);
        fx.Render(blockIn, blockOut, frames);
        for (int c = 0; c < 2; ++c) std::copy(blockOut[c].begin(), blockOut[c].end(), out[c].begin() + done);
      }
      int subnormal = 0;
      float peak = 0.0f;
      for (const auto& channel : out) {
        for (float y : channel) {
          subnormal += std::fpclassify(y) == FP_SUBNORMAL;
          peak = std::max(peak, std::fabs(y));
        }
      }
      EXPECT_EQ(subnormal, 0);
      EXPECT_GT(peak, 0.1f);
    }
  }
}

TEST(Transport, HooksReadTheMostRecentBlocksTransport) {
  auto* probe = new ProbePlugin();
  TestInstance fx(probe, 2);
  EXPECT_EQ(probe->HostTempo(), 0.0);  // no transport before the first block
  fx.transport = {97.5, 7, 8, true, 2 * 960000, true, 960000, 4 * 960000, (int64_t(1) << 32) + 5};
  Buffers in = Ramp(2, 64), out = Untouched(2, 64);
  fx.Render(in, out, 64);
  TransportInfo info;
  probe->HostTimeInfo(&info);
  EXPECT_EQ(info.tempo, 97.5);
  EXPECT_EQ(info.quarterNotePosition, 2.0);
  EXPECT_EQ(info.loopStart, 1.0);
  EXPECT_EQ(info.loopEnd, 4.0);
  EXPECT_EQ(info.numerator, 7);
  EXPECT_EQ(info.denominator, 8);
  EXPECT_TRUE(info.playing && info.looping);
  EXPECT_EQ(probe->HostSamplePosition(), 5);  // the low 32 bits
  probe->ChangeLatency(12);
  EXPECT_EQ(fx.controller->Latency(), 12);
  EXPECT_EQ(probe->Latency(), 12);
}

}  // namespace
