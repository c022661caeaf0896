// The filter interface as the frame and other users see it: descriptors, errors, poles and response,
// and the direct form II recurrence with its alternating offset.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <vector>

#include "engine/dsp/legendre_filter.h"

namespace {

using LegendreFilter = Dsp::FilterDesign<Dsp::Legendre::Design::LowPass<8>, 2, Dsp::DirectFormII>;

void Configure(Dsp::Filter& filter, double rate, double order, double cutoff) {
  const double settings[Dsp::kMaxSettings] = {rate, order, cutoff};
  filter.Configure(settings);
}

TEST(LegendreFilter, IdentityAndDescriptors) {
  LegendreFilter filter;
  EXPECT_EQ(filter.KindCode(), 0);
  EXPECT_EQ(filter.DisplayName(), "Legendre Low Pass");
  EXPECT_EQ(filter.ParameterCount(), 3);
  EXPECT_EQ(filter.ChannelCount(), 2);

  const struct {
    int id;
    const char* shortName;
    const char* longName;
    double min, max, def;
  } expected[] = {{0, "Fs", "Sample Rate", 11025, 192000, 44100},
                  {7, "Order", "Order", 1, 8, 2},
                  {1, "Fc", "Cutoff Frequency", 10, 22040, 2000}};
  for (int i = 0; i < 3; ++i) {
    const Dsp::ParamInfo info = filter.DescribeParameter(i);
    EXPECT_EQ(info.id, expected[i].id);
    EXPECT_STREQ(info.shortName, expected[i].shortName);
    EXPECT_STREQ(info.longName, expected[i].longName);
    EXPECT_EQ(info.minValue, expected[i].min);
    EXPECT_EQ(info.maxValue, expected[i].max);
    EXPECT_EQ(info.defaultValue, expected[i].def);
  }
  for (int bad : {-1, 3}) {
    try {
      filter.DescribeParameter(bad);
      FAIL() << "index " << bad << " accepted";
    } catch (const std::logic_error& e) {
      EXPECT_STREQ(e.what(), "invalid usage of ParamInfo");
    }
  }
}

TEST(LegendreFilter, DescriptorMappingsAndTexts) {
  LegendreFilter filter;
  const Dsp::ParamInfo rate = filter.DescribeParameter(0);
  const Dsp::ParamInfo order = filter.DescribeParameter(1);
  const Dsp::ParamInfo cutoff = filter.DescribeParameter(2);

  EXPECT_DOUBLE_EQ(rate.toControl(rate, 44100), (44100.0 - 11025) / (192000 - 11025));
  EXPECT_DOUBLE_EQ(rate.fromControl(rate, 0.5), 0.5 * (192000 - 11025) + 11025);
  EXPECT_EQ(rate.toText(rate, 44100.9), "44100 Hz");

  EXPECT_EQ(order.fromControl(order, 0.5), 5.0);
  EXPECT_EQ(order.fromControl(order, 0.0), 1.0);
  EXPECT_EQ(order.fromControl(order, 1.0), 8.0);
  EXPECT_DOUBLE_EQ(order.toControl(order, 8), 1.0);
  EXPECT_EQ(order.toText(order, 7.9), "7");
  EXPECT_EQ(order.toText(order, -0.5), "0");

  EXPECT_EQ(cutoff.toText(cutoff, 1000.7), "1000 Hz");
  EXPECT_DOUBLE_EQ(cutoff.toControl(cutoff, 10), 0.0);
  EXPECT_DOUBLE_EQ(cutoff.toControl(cutoff, 22040), 1.0);
  // The scale is logarithmic: the geometric mean of the range sits at the middle.
  EXPECT_NEAR(cutoff.fromControl(cutoff, 0.5), std::sqrt(10.0 * 22040), 1e-9);
  for (double p : {0.1, 0.37, 0.9})
    EXPECT_NEAR(cutoff.toControl(cutoff, cutoff.fromControl(cutoff, p)), p, 1e-12);
}

TEST(LegendreFilter, PoleZeroPairsAndResponseFollowTheDesign) {
  LegendreFilter filter;
  Configure(filter, 176400, 8, 22050);
  EXPECT_EQ(filter.settings[0], 176400);
  const std::vector<Dsp::RootPair> pairs = filter.PoleZeroPairs();
  ASSERT_EQ(pairs.size(), 4u);
  for (const Dsp::RootPair& pair : pairs) {
    EXPECT_LT(std::abs(pair.pole1), 1.0);  // stable
    EXPECT_EQ(pair.zero1, Dsp::Complex(-1.0, 0.0));
    EXPECT_EQ(pair.pole2, std::conj(pair.pole1));
  }
  EXPECT_NEAR(std::abs(filter.FrequencyResponse(0.0)), 1.0, 1e-12);

  Configure(filter, 48000, 3, 2000);
  EXPECT_EQ(filter.PoleZeroPairs().size(), 2u);
  EXPECT_TRUE(filter.PoleZeroPairs()[1].IsSingle());
}

TEST(LegendreFilter, SilenceGivesTinyNormalOutputFromTheOffset) {
  LegendreFilter filter;
  Configure(filter, 176400, 8, 22050);
  std::vector<double> left(4096, 0.0), right(4096, 0.0);
  double* channels[2] = {left.data(), right.data()};
  filter.FilterBlock(4096, channels);
  for (int i = 0; i < 4096; ++i) {
    EXPECT_NE(left[i], 0.0) << i;
    EXPECT_EQ(std::fpclassify(left[i]), FP_NORMAL) << i;
    EXPECT_LT(std::fabs(left[i]), 1e-7);
    EXPECT_EQ(left[i], right[i]);
  }
}

// The recurrence, written out for a single stage so that the evaluation order and the offset's sign are
// checked against a hand computation.
TEST(LegendreFilter, FirstSampleOfAFreshFilterUsesMinusOffset) {
  LegendreFilter filter;
  Configure(filter, 48000, 1, 1000);
  const Dsp::BiquadChain& chain = filter.Design().Chain();
  const Dsp::BiquadCoefficients& c = chain.Stage(0);
  double x[2] = {0.5, 0.25};
  double y[2] = {0.5, 0.25};
  double* channels[2] = {x, y};
  filter.FilterBlock(1, channels);
  const double w = ((0.5 - c.a1 * 0.0) - c.a2 * 0.0) + -1e-8;
  EXPECT_EQ(x[0], (c.b1 * 0.0 + c.b0 * w) + c.b2 * 0.0);
}

// The whole eighth-order chain written out sample by sample: the offset enters stage 0 only, later stages
// add 0.0 in its place, and both channels keep their own histories and offset from block to block.
TEST(LegendreFilter, BlocksMatchTheRecurrenceThroughEveryStage) {
  LegendreFilter filter;
  Configure(filter, 176400, 8, 22050);
  const Dsp::BiquadChain& chain = filter.Design().Chain();
  ASSERT_EQ(chain.StageCount(), 4);
  double offset[2] = {1e-8, 1e-8}, w1[2][4] = {}, w2[2][4] = {};
  auto reference = [&](int c, double x) {
    offset[c] = -offset[c];
    for (int k = 0; k < 4; ++k) {
      const Dsp::BiquadCoefficients& s = chain.Stage(k);
      const double w = ((x - s.a1 * w1[c][k]) - s.a2 * w2[c][k]) + (k == 0 ? offset[c] : 0.0);
      x = (s.b1 * w1[c][k] + s.b0 * w) + s.b2 * w2[c][k];
      w2[c][k] = w1[c][k];
      w1[c][k] = w;
    }
    return x;
  };
  for (int count : {1, 255, 64}) {
    std::vector<double> l(count), r(count), expectedL(count), expectedR(count);
    for (int i = 0; i < count; ++i) {
      l[i] = std::sin(0.3 * i + count);
      r[i] = i % 5 == 0 ? 1.0 : 0.0;
      expectedL[i] = reference(0, l[i]);
      expectedR[i] = reference(1, r[i]);
    }
    double* channels[2] = {l.data(), r.data()};
    filter.FilterBlock(count, channels);
    EXPECT_EQ(l, expectedL) << count;
    EXPECT_EQ(r, expectedR) << count;
  }
}

// The recurrence is one kernel over one, two or four channels side by side: each channel's result is bit
// for bit the same whichever lane count carries it, in both orders of the offset's addition (a channel
// left over from the pairs always keeps the defining order).
TEST(DirectFormII, EveryLaneCountGivesEachChannelTheSameResult) {
  LegendreFilter up, down;
  Configure(up, 176400, 8, 22050);
  Configure(down, 144000, 7, 24000);  // another chain, with a first-order stage
  constexpr int kCount = 301;
  auto signal = [](int channel) {
    std::vector<double> s(kCount);
    for (int i = 0; i < kCount; ++i) s[i] = std::sin(0.05 * (channel + 1) * i) + (i % 37 == 0 ? 0.5 : 0.0);
    return s;
  };
  for (bool offsetFirst : {false, true}) {
    // Each channel alone, in the defining order.
    std::vector<std::vector<double>> alone;
    for (int c = 0; c < 4; ++c) {
      Dsp::DirectFormII state;
      std::vector<double> s = signal(c);
      double* io[1] = {s.data()};
      Dsp::DirectFormII::Process(&state, 1, (c < 2 ? up : down).Design().Chain(), kCount, io, offsetFirst);
      alone.push_back(s);
    }
    // Three channels of one chain: a pair and a lone channel.
    Dsp::DirectFormII three[3];
    std::vector<std::vector<double>> threeOut = {signal(0), signal(1), signal(0)};
    double* threeIo[3] = {threeOut[0].data(), threeOut[1].data(), threeOut[2].data()};
    Dsp::DirectFormII::Process(three, 3, up.Design().Chain(), kCount, threeIo, offsetFirst);
    EXPECT_EQ(threeOut[2], alone[0]) << offsetFirst;
    // Two pairs of two chains alongside, against each pair on its own.
    Dsp::DirectFormII first[2], second[2], firstPair[2], secondPair[2];
    std::vector<std::vector<double>> quad = {signal(0), signal(1), signal(2), signal(3)};
    std::vector<std::vector<double>> pairs = quad;
    double* a[2] = {quad[0].data(), quad[1].data()};
    double* b[2] = {quad[2].data(), quad[3].data()};
    Dsp::DirectFormII::ProcessAlongside(first, up.Design().Chain(), a, second, down.Design().Chain(), b,
                                        kCount, offsetFirst);
    double* pa[2] = {pairs[0].data(), pairs[1].data()};
    double* pb[2] = {pairs[2].data(), pairs[3].data()};
    Dsp::DirectFormII::Process(firstPair, 2, up.Design().Chain(), kCount, pa, offsetFirst);
    Dsp::DirectFormII::Process(secondPair, 2, down.Design().Chain(), kCount, pb, offsetFirst);
    EXPECT_EQ(quad, pairs) << offsetFirst;
    EXPECT_EQ(threeOut[0], pairs[0]) << offsetFirst;
    if (!offsetFirst) {
      for (int c = 0; c < 4; ++c) EXPECT_EQ(pairs[c], alone[c]) << c;
    }
    EXPECT_EQ(first[1].w1[3], firstPair[1].w1[3]);
    EXPECT_EQ(second[0].offset, secondPair[0].offset);
  }
}

TEST(LegendreFilter, ClearStateKeepsTheOffsetPhase) {
  LegendreFilter a;
  LegendreFilter b;
  Configure(a, 176400, 8, 22050);
  Configure(b, 176400, 8, 22050);
  std::vector<double> input(64);
  for (int i = 0; i < 64; ++i) input[i] = std::sin(0.1 * i);

  auto run = [&](LegendreFilter& f) {
    std::vector<double> l = input, r = input;
    double* ch[2] = {l.data(), r.data()};
    f.FilterBlock(64, ch);
    return l;
  };
  run(a);
  a.ClearState();
  // 64 samples flip the offset an even number of times, so a cleared filter repeats a fresh one exactly.
  EXPECT_EQ(run(a), run(b));

  std::vector<double> one = {0.3}, two = {0.3};
  double* ch[2] = {one.data(), two.data()};
  a.FilterBlock(1, ch);
  a.ClearState();
  LegendreFilter fresh;
  Configure(fresh, 176400, 8, 22050);
  EXPECT_NE(run(a), run(fresh));  // odd count: the offset now starts with the other sign
}

TEST(LegendreFilter, FloatBlocksRunTheSameRecurrence) {
  LegendreFilter a;
  LegendreFilter b;
  Configure(a, 96000, 8, 12000);
  Configure(b, 96000, 8, 12000);
  std::vector<float> fl(256), fr(256);
  std::vector<double> dl(256), dr(256);
  for (int i = 0; i < 256; ++i) {
    fl[i] = fr[i] = static_cast<float>(std::cos(0.05 * i));
    dl[i] = dr[i] = fl[i];
  }
  float* fch[2] = {fl.data(), fr.data()};
  double* dch[2] = {dl.data(), dr.data()};
  // One block at a time of each: floats are rounded only on the way out, so the state matches exactly
  // and the outputs agree to single precision.
  a.FilterBlockFloat(256, fch);
  b.FilterBlock(256, dch);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(fl[i], static_cast<float>(dl[i])) << i;
}

}  // namespace
