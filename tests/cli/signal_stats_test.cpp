#include "host/cli/signal_stats.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <sstream>
#include <vector>

#include "host/cli/progress_bar.h"

namespace orvo_cli {
namespace {

TEST(SignalStats, MeasuresPeakAndRmsOverAllChannels) {
  AudioData audio;
  audio.channels = 2;
  audio.sampleRate = 48000;
  for (int i = 0; i < 4800; ++i) {
    audio.samples.push_back(static_cast<float>(std::sin(2.0 * std::numbers::pi * i / 48.0)));
    audio.samples.push_back(0.0f);
  }
  const SignalLevels levels = MeasureLevels(audio);
  EXPECT_NEAR(levels.peak, 1.0, 1e-6);
  EXPECT_NEAR(levels.rms, std::sqrt(0.5) / std::sqrt(2.0), 1e-6);  // a silent channel halves the power

  EXPECT_EQ(FormatDbfs(0.5), "-6.0 dBFS");
  EXPECT_EQ(FormatDbfs(1.0), "0.0 dBFS");
  EXPECT_EQ(FormatDbfs(0.0), "-inf dBFS");
  EXPECT_EQ(MeasureLevels(AudioData{}).rms, 0.0);
}

// The meter adds pieces in lanes and runs: any split, and lengths on and off the lane and run edges, must
// give the peak exactly and the RMS to within rounding of a plain double sum.
TEST(SignalStats, LevelMeterGivesTheSameLevelsPieceByPiece) {
  uint32_t seed = 99;
  for (size_t length : {0, 1, 3, 4, 5, 1023, 1024, 1025, 9000}) {
    std::vector<float> samples(length);
    double sumSquares = 0.0;
    float peak = 0.0f;
    for (float& s : samples) {
      seed = seed * 1664525u + 1013904223u;
      s = static_cast<float>(static_cast<int32_t>(seed)) / 2147483648.0f;
      sumSquares += static_cast<double>(s) * s;
      peak = std::max(peak, std::abs(s));
    }
    const double rms = length ? std::sqrt(sumSquares / static_cast<double>(length)) : 0.0;
    for (size_t piece : {1, 3, 7, 4096, 100000}) {
      SCOPED_TRACE(std::to_string(length) + " samples in pieces of " + std::to_string(piece));
      LevelMeter meter;
      for (size_t at = 0; at < length; at += piece)
        meter.Add(samples.data() + at, std::min(piece, length - at));
      EXPECT_EQ(meter.Levels().peak, peak);
      EXPECT_NEAR(meter.Levels().rms, rms, 1e-6 * rms);
    }
  }
  // NaN and infinite samples of a float file are counted and left out of peak and RMS (in the groups of four
  // and in the rest), and squares of large finite samples do not overflow.
  const float odd[] = {0.25f, std::nanf(""), -0.5f, 0.125f, std::nanf(""), 0.0f, -INFINITY, 0.5f, INFINITY};
  LevelMeter meter;
  meter.Add(odd, 9);
  EXPECT_EQ(meter.Levels().peak, 0.5);
  EXPECT_EQ(meter.Levels().nonFinite, 4u);
  EXPECT_NEAR(meter.Levels().rms, std::sqrt((0.0625 + 0.25 + 0.015625 + 0.25) / 5), 1e-9);
  const float huge[] = {1e30f, -1e30f, 1e30f, -1e30f, 1e30f};
  LevelMeter large;
  large.Add(huge, 5);
  EXPECT_NEAR(large.Levels().rms, 1e30, 1e24);
}

TEST(SignalStats, EnvelopeHasOneValuePerWindowWithAShortLastWindow) {
  AudioData audio;
  audio.channels = 1;
  audio.sampleRate = 22050;
  audio.samples = {1, -1, 1, -1, 0.5f, 0.5f, 0.5f, 0.5f, 2};
  EXPECT_THAT(RmsEnvelope(audio, 4), ::testing::ElementsAre(1.0, 0.5, 2.0));
}

TEST(ProgressBar, DrawsOnlyWhenEnabledForLongWorkAndErasesItself) {
  EXPECT_EQ(ProgressText(0.5, 10), "[#####.....]  50%");
  EXPECT_EQ(ProgressText(1.7, 4), "[####] 100%");

  for (const auto& [enabled, seconds] : {std::pair{false, 60.0}, std::pair{true, 1.5}}) {
    std::ostringstream out;
    ProgressBar bar(out, enabled, 1000, seconds);
    bar.Update(500);
    bar.Finish();
    EXPECT_EQ(out.str(), "");
  }
  std::ostringstream out;
  {
    ProgressBar bar(out, true, 1000, 60.0);
    bar.Update(500);
    bar.Update(501);  // same percentage: no redraw
  }
  EXPECT_EQ(out.str(), "\rrendering " + ProgressText(0.5, 40) + "\r\033[K");
}

}  // namespace
}  // namespace orvo_cli
