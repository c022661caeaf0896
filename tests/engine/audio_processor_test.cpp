// The processing frame with a simple effect in place of the compressor, and with the real engine where
// the whole chain matters (block splitting).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/audio_processor.h"
#include "engine/orvo.h"

namespace {

// Scales the wet signal; counts coefficient updates.
class ScaleEffect final : public AudioProcessor {
 public:
  explicit ScaleEffect(double factor = 1.0) : factor(factor) {}
  void ProcessOversampled(double** channels, int count) override {
    for (int c = 0; c < 2; ++c) {
      for (int i = 0; i < count; ++i) channels[c][i] *= factor;
    }
  }
  void UpdateCoefficients() override { ++updates; }

  double factor;
  int updates = 0;
};

void Prepare(AudioProcessor& p, int rate, int block, int factor) {
  p.SetSampleRate(rate);
  p.SetBlockSize(block);
  p.SetOversampling(factor);
}

std::vector<double> Signal(int frames, double phase) {
  std::vector<double> s(frames);
  for (int i = 0; i < frames; ++i) s[i] = 0.5 * std::sin(0.07 * i + phase) + 0.2 * std::sin(0.9 * i);
  return s;
}

// Processes a copy of the two channels in blocks of the given sizes (cycled) and returns both channels.
std::vector<double> Process(AudioProcessor& p, std::vector<double> left, std::vector<double> right,
                            const std::vector<int>& chunks) {
  size_t done = 0;
  for (size_t k = 0; done < left.size(); ++k) {
    const int n = std::min<int>(chunks[k % chunks.size()], static_cast<int>(left.size() - done));
    double* channels[2] = {left.data() + done, right.data() + done};
    p.ProcessFrames(channels, n);
    done += n;
  }
  left.insert(left.end(), right.begin(), right.end());
  return left;
}

TEST(AudioProcessor, OversamplingFactorForEveryBaseRate) {
  const struct {
    int rate, factor;
  } cases[] = {{22050, 8}, {32000, 5}, {44100, 4},  {48000, 3},
               {88200, 2}, {96000, 1}, {176400, 1}, {192000, 1}};
  for (const auto& c : cases) {
    ScaleEffect p;
    p.Prepare(c.rate, 256);
    EXPECT_EQ(p.sampleRate, c.rate);
    EXPECT_EQ(p.blockSize, 256);
    EXPECT_EQ(p.oversampling, c.factor) << c.rate;
    EXPECT_EQ(p.updates, 1);
    for (const auto& buffers : {p.wetBuffers, p.dryBuffers}) {
      for (const auto& b : buffers) EXPECT_EQ(b.size(), 256u * c.factor);
    }
    EXPECT_EQ(p.upFilter->settings[0], double(c.rate * c.factor));
    EXPECT_EQ(p.downFilter->settings[1], 8.0);
    EXPECT_EQ(p.downFilter->settings[2], c.rate * 0.5);
  }
  ScaleEffect p;
  for (int bad : {0, -3}) {
    EXPECT_EQ(AudioProcessor::OversamplingFor(bad), 0);  // a rate that is not positive has no factor
    p.SetOversampling(bad);
    EXPECT_EQ(p.oversampling, 1);
  }
  // Every reconfiguration redesigns the filters, but the order never changes: one prototype each.
  p.SetOversampling(4);
  EXPECT_EQ(p.upFilter->Design().PrototypeComputations(), 1);
  EXPECT_EQ(p.downFilter->Design().PrototypeComputations(), 1);
}

TEST(AudioProcessor, GainsFromDecibels) {
  ScaleEffect p;
  p.SetInputGainDb(0);
  p.SetOutputGainDb(0);
  EXPECT_EQ(p.inputGain, 1.0);
  EXPECT_EQ(p.outputGain, 1.0);
  p.SetOutputGainDb(-6);
  EXPECT_NEAR(p.outputGain, 0.501187, 1e-6);
  p.SetInputGainDb(20);
  EXPECT_NEAR(p.inputGain, 10.0, 1e-11);
  p.SetMix(1.7);  // stored as given
  EXPECT_EQ(p.mix, 1.7);
}

// Without oversampling a block sees only gains, the effect and the mix; the filters never run.
TEST(AudioProcessor, FactorOneIsGainsEffectAndMixOnly) {
  const struct { double mix; } cases[] = {{1.0}, {0.0}, {0.25}};
  for (const auto& c : cases) {
    ScaleEffect p(3.0);
    Prepare(p, 96000, 64, 1);
    p.SetInputGainDb(6);
    p.SetOutputGainDb(-3);
    p.SetMix(c.mix);
    const std::vector<double> in = Signal(64, 0.0);
    const std::vector<double> out = Process(p, in, in, {64});
    for (int i = 0; i < 64; ++i) {
      const double x = in[i] * p.inputGain;
      EXPECT_EQ(out[i], (x * 3.0 * c.mix + x * (1.0 - c.mix)) * p.outputGain) << "mix " << c.mix;
    }
    // An untouched filter answers a probe exactly like a freshly configured one.
    const double settings[Dsp::kMaxSettings] = {96000, 8, 48000};
    for (auto* filter : {p.upFilter.get(), p.downFilter.get()}) {
      std::vector<double> a = in, b = in, a2 = in, b2 = in;
      double* used[2] = {a.data(), b.data()};
      double* clean[2] = {a2.data(), b2.data()};
      filter->FilterBlock(64, used);
      AudioProcessor::ResamplingFilter probe;
      probe.Configure(settings);
      probe.FilterBlock(64, clean);
      EXPECT_EQ(a, a2);
    }
  }
}

// With mix 0 the effect is not heard: the output is the input through both low-passes and the gains.
TEST(AudioProcessor, MixZeroIsTheFilteredDryPath) {
  ScaleEffect p(-5.0);
  p.exactArithmetic = true;  // the filters' defining order, as the model below runs them
  Prepare(p, 44100, 128, 4);
  p.SetMix(0.0);
  p.SetOutputGainDb(-6);
  const std::vector<double> in = Signal(128, 0.3);
  const std::vector<double> out = Process(p, in, in, {128});

  AudioProcessor::ResamplingFilter up, down;
  const double settings[Dsp::kMaxSettings] = {176400, 8, 22050};
  up.Configure(settings);
  down.Configure(settings);
  std::vector<double> l(512, 0.0), r(512, 0.0);
  for (int i = 0; i < 128; ++i) l[4 * i] = r[4 * i] = 4.0 * in[i];
  double* ch[2] = {l.data(), r.data()};
  up.FilterBlock(512, ch);
  for (int i = 0; i < 512; ++i) l[i] = r[i] = (l[i] * 0.0 + l[i] * 1.0) * p.outputGain;
  down.FilterBlock(512, ch);
  for (int i = 0; i < 128; ++i) EXPECT_EQ(out[i], l[4 * i]) << i;
  EXPECT_NE(out[100], in[100] * p.outputGain);  // filtered, not bit-identical to the input
}

// Every step of an oversampled block in its stated order, against a model with its own pair of filters:
// input gain, stuffing with the factor, the first low-pass, the dry copy, the effect, the mix, the output
// gain, the second low-pass and decimation, for two channels that differ.
TEST(AudioProcessor, OversampledBlockFollowsEveryStepInOrder) {
  ScaleEffect p(-5.0);
  p.exactArithmetic = true;  // the filters' defining order, as the model below runs them
  Prepare(p, 48000, 100, 3);
  p.SetInputGainDb(6);
  p.SetOutputGainDb(-3);
  p.SetMix(0.3);
  const std::vector<double> inL = Signal(100, 0.0), inR = Signal(100, 1.3);
  const std::vector<double> out = Process(p, inL, inR, {100});

  AudioProcessor::ResamplingFilter up, down;
  const double settings[Dsp::kMaxSettings] = {144000, 8, 24000};
  up.Configure(settings);
  down.Configure(settings);
  std::vector<double> wet[2] = {std::vector<double>(300, 0.0), std::vector<double>(300, 0.0)};
  for (int i = 0; i < 100; ++i) {
    wet[0][3 * i] = 3.0 * (inL[i] * p.inputGain);
    wet[1][3 * i] = 3.0 * (inR[i] * p.inputGain);
  }
  double* ch[2] = {wet[0].data(), wet[1].data()};
  up.FilterBlock(300, ch);
  for (auto& w : wet) {
    const std::vector<double> dry = w;
    for (int i = 0; i < 300; ++i) w[i] = (w[i] * -5.0 * 0.3 + dry[i] * (1.0 - 0.3)) * p.outputGain;
  }
  down.FilterBlock(300, ch);
  for (int i = 0; i < 100; ++i) {
    EXPECT_EQ(out[i], wet[0][3 * i]) << i;
    EXPECT_EQ(out[100 + i], wet[1][3 * i]) << i;
  }
}

// With mix 1 the dry copy contributes nothing: an effect that silences gives (filtered) silence.
TEST(AudioProcessor, MixOneIsTheWetPathAlone) {
  ScaleEffect p(0.0);
  Prepare(p, 48000, 96, 3);
  const std::vector<double> out = Process(p, Signal(96, 0.0), Signal(96, 1.0), {96});
  for (double y : out) EXPECT_LT(std::fabs(y), 1e-7);  // only the filters' tiny offset remains
}

// The same input as one block, in odd-sized chunks, and longer than the block size gives the same output,
// so decimation keeps its phase across blocks.
TEST(AudioProcessor, BlockSplitGivesIdenticalOutput) {
  for (int rate : {44100, 48000, 32000, 96000}) {
    const std::vector<double> left = Signal(1500, 0.0), right = Signal(1500, 2.0);
    auto render = [&](int block, const std::vector<int>& chunks) {
      Orvo o;
      o.Prepare(rate, block);
      o.level = 0.6;
      o.sustain = 0.3;
      o.SetMix(0.8);
      return Process(o, left, right, chunks);
    };
    const std::vector<double> whole = render(1500, {1500});
    EXPECT_EQ(render(512, {1, 7, 13, 101, 3, 255}), whole) << rate;
    EXPECT_EQ(render(64, {1500}), whole) << rate;  // longer than the arrays: run in pieces
  }
}

TEST(AudioProcessor, EmptyBlockChangesNothing) {
  ScaleEffect a(2.0), b(2.0);
  Prepare(a, 44100, 32, 4);
  Prepare(b, 44100, 32, 4);
  double x = 0.5, y = -0.5;
  double* channels[2] = {&x, &y};
  a.ProcessFrames(channels, 0);
  EXPECT_EQ(x, 0.5);
  EXPECT_EQ(y, -0.5);
  const std::vector<double> in = Signal(32, 0.0);
  EXPECT_EQ(Process(a, in, in, {32}), Process(b, in, in, {32}));
}

}  // namespace
