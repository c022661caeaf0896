// The substitute host's own duties: clear errors, the transport it reports, and keeping the module's
// standard-output lines out of the caller's output.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "host/orvo_host.h"
#include "host/stdout_capture.h"

namespace {

using namespace orvo_host;

std::string ErrorOf(const std::function<void()>& f) {
  // Returns the message of a HostError thrown by f, or an empty string if f returns normally; any
  // other exception propagates.
  try {
    f();
  } catch (const HostError& e) {
    return e.what();
  }
  return "";
}

TEST(HostLibrary, ReportsWhatWentWrong) {
  // rfind at position 0 checks only the prefix, so this test does not fix the rest of the message.
  EXPECT_EQ(ErrorOf([] {
              Module::Open("/nonexistent/Nothing.aaxplugin");
            }).rfind("cannot load module /nonexistent/", 0),
            0u);
  auto module = Module::Open(ORVO_MODULE_PATH);
  // Rates outside 1000..768000 Hz are refused when the instance is created.
  EXPECT_EQ(ErrorOf([&] { module->CreateInstance(Layout::Stereo, 0.0); }),
            "sample rate 0.000000 is out of range (1000 .. 768000 Hz)");
  auto fx = module->CreateInstance(Layout::Stereo, 44100);
  EXPECT_EQ(ErrorOf([&] { fx->SetPosition("1", 1.5); }),
            "position 1.500000 for parameter '1' is out of range (0 .. 1)");
  // The module's status for the failed set is passed through in the message.
  EXPECT_EQ(ErrorOf([&] { fx->SetPosition("42", 0.5); }), "setting parameter '42' failed (status -20001)");
}

TEST(HostLibrary, TransportAdvancesWhilePlaying) {
  auto module = Module::Open(ORVO_MODULE_PATH);
  auto fx = module->CreateInstance(Layout::Mono, 48000);
  std::vector<float> in(480, 0.0f), out(480);
  const float* ins[1] = {in.data()};
  float* outs[1] = {out.data()};
  fx->Render(ins, outs, 480);
  // Rendering while stopped does not move the transport.
  EXPECT_EQ(fx->Transport().sampleLocation, 0);
  fx->Transport().playing = true;
  fx->Transport().tempo = 120.0;
  fx->Render(ins, outs, 480);
  fx->Render(ins, outs, 480);
  // Two 480-frame blocks while playing advance the transport by 960 samples.
  EXPECT_EQ(fx->Transport().sampleLocation, 960);
  // 0.02 s at two quarters a second is 0.04 quarters, and 960000 * 0.04 = 38400 ticks.
  EXPECT_EQ(fx->Transport().tickPosition, 960000 * 2 / 50);  // 20 ms at two quarters a second
}

TEST(HostLibrary, LongRunsAreRenderedAsSeveralBlocks) {
  auto module = Module::Open(ORVO_MODULE_PATH);
  auto fx = module->CreateInstance(Layout::Mono, 44100);
  fx->SetParameter("Master Bypass", "on");
  // Three full blocks plus a 5-frame remainder, so the run spans four blocks.
  const int32_t frames = 3 * EffectInstance::kMaxBlockFrames + 5;
  // -7 in every output sample shows any frame that Render leaves unwritten.
  std::vector<float> in(static_cast<size_t>(frames)), out(static_cast<size_t>(frames), -7.0f);
  for (int32_t s = 0; s < frames; ++s) in[static_cast<size_t>(s)] = float(s % 1000) / 1000.0f;
  const float* ins[1] = {in.data()};
  float* outs[1] = {out.data()};
  fx->Render(ins, outs, frames);
  // With the bypass on, every frame comes through unchanged, block joins included.
  EXPECT_EQ(out, in);
  EXPECT_EQ(ErrorOf([&] { fx->Render(ins, outs, -1); }), "frame count -1 is negative");
}

TEST(HostLibrary, CaptureKeepsModuleLinesFromStandardOutput) {
  // An enabled capture redirects standard output between Begin and End and returns what was
  // printed.
  StdoutCapture capture(true);
  capture.Begin();
  std::printf("from the module %d\n", 7);
  EXPECT_EQ(capture.End(), "from the module 7\n");
  capture.Begin();
  EXPECT_EQ(capture.End(), "");
  // A long run collects as it goes, each time only what came since, and stays redirected between.
  capture.Begin();
  std::printf("block 1\n");
  EXPECT_EQ(capture.Collect(), "block 1\n");
  std::printf("block 2\n");
  EXPECT_EQ(capture.Collect(), "block 2\n");
  std::printf("block 3\n");
  EXPECT_EQ(capture.End(), "block 3\n");
  // After End, Collect has nothing more to return.
  EXPECT_EQ(capture.Collect(), "");
  StdoutCapture verbose(false);
  // When disabled, Begin and End return nothing.
  EXPECT_FALSE(verbose.Enabled());
  verbose.Begin();
  EXPECT_EQ(verbose.End(), "");
}

}  // namespace
