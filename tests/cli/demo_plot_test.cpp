#include <cairo.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "host/cli/cli_error.h"
#include "host/cli/demo_synth.h"
#include "host/cli/signal_stats.h"
#include "host/cli/staged_output.h"
#include "host/cli/waveform_plot.h"
#include "tests/cli/cli_test_support.h"

namespace orvo_cli {
namespace {

TEST(DemoSynth, IsRepeatableAndDecays) {
  const AudioData phrase = SynthesiseGuitarPhrase();
  EXPECT_EQ(phrase.channels, 1);
  EXPECT_EQ(phrase.sampleRate, kDemoSampleRate);
  EXPECT_EQ(phrase.Frames(), static_cast<int64_t>(kDemoSeconds * kDemoSampleRate));
  EXPECT_EQ(phrase.samples, SynthesiseGuitarPhrase().samples);
  EXPECT_FLOAT_EQ(MeasureLevels(phrase).peak, 0.5f);

  // Each pluck is an attack followed by a decay: the level a moment after the chord's attack is well
  // above its level at the end, and the single notes start where the phrase puts them.
  const std::vector<double> env = RmsEnvelope(phrase, kDemoSampleRate / 10);  // 100 ms windows
  EXPECT_GT(env[25], 10.0 * env.back());
  for (int note : {0, 5, 10, 15}) EXPECT_GT(env[note], 2.0 * env[note + 4]) << "note at " << note / 10.0;
}

// The number of pixels whose colour is near the given one.
int CountPixelsNear(cairo_surface_t* image, int r, int g, int b) {
  const int stride = cairo_image_surface_get_stride(image);
  const unsigned char* data = cairo_image_surface_get_data(image);
  int count = 0;
  for (int y = 0; y < cairo_image_surface_get_height(image); ++y) {
    const uint32_t* row = reinterpret_cast<const uint32_t*>(data + y * stride);
    for (int x = 0; x < cairo_image_surface_get_width(image); ++x) {
      const int pr = (row[x] >> 16) & 0xff, pg = (row[x] >> 8) & 0xff, pb = row[x] & 0xff;
      count += std::abs(pr - r) < 12 && std::abs(pg - g) < 12 && std::abs(pb - b) < 12;
    }
  }
  return count;
}

TEST(WaveformPlot, DrawsBothSignalsIntoAPng) {
  ScratchDir dir;
  const AudioData dry = SynthesiseGuitarPhrase();
  AudioData wet = dry;
  for (float& s : wet.samples) s = std::tanh(4.0f * s) * 0.6f;  // a stand-in for a compressor
  StagedOutput output(dir / "plot.png");
  PlotDryWet(output, dry, wet, {"Title", "subtitle"});
  output.Commit();

  cairo_surface_t* image = cairo_image_surface_create_from_png((dir / "plot.png").c_str());
  ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(cairo_image_surface_get_width(image), kPlotWidth);
  EXPECT_EQ(cairo_image_surface_get_height(image), kPlotHeight);
  EXPECT_GT(CountPixelsNear(image, 56, 117, 178), 500) << "dry blue envelope line";
  EXPECT_GT(CountPixelsNear(image, 227, 115, 26), 500) << "wet orange envelope line";
  cairo_surface_destroy(image);
  EXPECT_THAT(dir.Entries(), ::testing::ElementsAre("plot.png"));

  EXPECT_THROW(StagedOutput(dir / "missing/plot.png"), CliError);
}

}  // namespace
}  // namespace orvo_cli
