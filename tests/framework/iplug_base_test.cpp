/*
 * Exercises the plug-in base class through TestPlug. It covers the records made at construction,
 * parsing of the channel string into configurations and channel counts, host recognition by name,
 * and parameter changes from the GUI or the host. Those changes are checked through the strings
 * TestPlug collects in calls and through whether the lock was held during its hooks. The audio
 * tests bind host float buffers, run one block either processed or bypassed, and inspect the
 * outputs. They check channel copying, subnormal flushing through ToHostFloat, unconnected inputs,
 * scratch clearing on a block-size change, and the bypass delay that matches the latency.
 */
#include "framework/iplug_base.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "framework/host_float.h"
#include "tests/framework/test_plug.h"

namespace {

// Fresh state: rate 44100, block size 0, eight unset parameters with out-of-range indexes giving
// null, and no editor; attaching null leaves it null.
TEST(IPlugBase, ConstructionStoresIdentityAndFreshRecords) {
  TestPlug plug;
  EXPECT_STREQ(plug.EffectName(), "TestEffect");
  EXPECT_STREQ(plug.ProductName(), "");
  EXPECT_STREQ(plug.ManufacturerName(), "Maker");
  EXPECT_EQ(plug.VendorVersion(), 0x10001);
  EXPECT_EQ(plug.ApiCode(), kApiAAX);
  EXPECT_EQ(plug.SampleRate(), 44100.0);
  EXPECT_EQ(plug.BlockSize(), 0);
  EXPECT_EQ(plug.ParamCount(), 8);
  EXPECT_EQ(plug.ParamAt(8), nullptr);
  EXPECT_EQ(plug.ParamAt(-1), nullptr);
  EXPECT_EQ(plug.ParamAt(0)->Kind(), kParamUnset);
  EXPECT_EQ(plug.Editor(), nullptr);
  plug.AttachEditor(nullptr);
  EXPECT_EQ(plug.Editor(), nullptr);
}

// A trailing space yields an extra 0-0 configuration, and "x-2" parses as 0-0. The input and
// output counts come out as the largest of each column, as the cases show.
TEST(IPlugBase, ChannelStringGivesConfigurationsAndChannelCounts) {
  struct Case {
    const char* channels;
    std::vector<std::pair<int, int>> configs;
    int inputs;
    int outputs;
  } cases[] = {
      {"1-1 2-2", {{1, 1}, {2, 2}}, 2, 2},
      {"1-1 2-2 ", {{1, 1}, {2, 2}, {0, 0}}, 2, 2},
      {nullptr, {}, 0, 0},
      {"2-3", {{2, 3}}, 2, 3},
      {"x-2 1-1", {{0, 0}, {1, 1}}, 1, 1},
  };
  for (const Case& c : cases) {
    TestPlug plug(c.channels);
    std::vector<std::pair<int, int>> configs;
    for (int i = 0; i < plug.ChannelConfigCount(); ++i)
      configs.emplace_back(plug.ChannelConfigAt(i).inputs, plug.ChannelConfigAt(i).outputs);
    const char* name = c.channels != nullptr ? c.channels : "(null)";
    EXPECT_EQ(configs, c.configs) << name;
    EXPECT_EQ(plug.InputCount(), c.inputs) << name;
    EXPECT_EQ(plug.OutputCount(), c.outputs) << name;
  }
}

// "Live Cubase" resolves to the Cubase id rather than the Live id, so the first table entry found
// in the name wins, not the first word. Matching ignores case, as "REAPER64" shows.
TEST(IPlugBase, SetHostTakesTheFirstMatchInTableOrder) {
  TestPlug plug;
  EXPECT_EQ(plug.HostId(), -1);
  struct Case {
    const char* name;
    int32_t id;
  } cases[] = {
      {"ProTools", 2},    {"Pro Tools", 0},          {"Nuendo and Cubase", 3}, {"Ableton Live 11", 9},
      {"REAPER64", 1},    {"Renoise", 29},           {"WaveLab", 31},          {nullptr, 0},
      {"Live Cubase", 3}, {"Digital Performer", 23},
  };
  for (const Case& c : cases) {
    plug.SetHost(c.name, 0x10001);
    EXPECT_EQ(plug.HostId(), c.id) << (c.name ? c.name : "(null)");
  }
  EXPECT_EQ(plug.HostVersion(), 0x10001);
  // Only the first 255 characters are examined.
  std::string longName(255, 'x');
  EXPECT_EQ(IPlugBase::HostIdFromName((longName + "reaper").c_str()), 0);
  EXPECT_EQ(IPlugBase::HostIdFromName((longName.substr(6) + "reaper").c_str()), 1);

  char text[32];
  IPlugBase::VersionText(0x10001, text);
  EXPECT_STREQ(text, "v1.0.1");
}

// A normalized 0.25 on a 0..100 parameter stores 25. The host is told first, with the normalized
// value, and then the plug-in's change hook runs, both while the lock is held.
TEST(IPlugBase, SetParameterFromGUITellsTheHostThenThePlugInUnderTheLock) {
  TestPlug plug;
  plug.ParamAt(2)->DefineFloat("Level", 0, 0, 100, 0.1, "%", "", 1);
  plug.SetParameterFromGUI(2, 0.25);
  EXPECT_DOUBLE_EQ(plug.ParamAt(2)->Value(), 25.0);
  EXPECT_EQ(plug.calls, (std::vector<std::string>{"host:2:0.250000", "changed:2:3.000000"}));
  EXPECT_TRUE(plug.lockHeldInHooks);
  EXPECT_TRUE(plug.LockFreeForOtherThreads()) << "released afterwards";

  plug.calls.clear();
  plug.SetParameterFromGUI(8, 0.5);
  plug.SetParameterFromGUI(-1, 0.5);
  EXPECT_TRUE(plug.calls.empty());

  // A gesture past either end reaches value and host as the end itself; NaN is no gesture at all.
  plug.SetParameterFromGUI(2, -0.5);
  EXPECT_EQ(plug.ParamAt(2)->Value(), 0.0);
  plug.SetParameterFromGUI(2, 1.5);
  EXPECT_EQ(plug.ParamAt(2)->Value(), 100.0);
  plug.SetParameterFromGUI(2, NAN);
  EXPECT_EQ(plug.ParamAt(2)->Value(), 100.0);
  EXPECT_EQ(plug.calls, (std::vector<std::string>{"host:2:0.000000", "changed:2:3.000000", "host:2:1.000000",
                                                  "changed:2:3.000000"}));
}

// A host change is the mirror image: the plug-in hears it under the lock, and the host is never told of
// the value it set itself.
TEST(IPlugBase, SetParameterFromHostTellsThePlugInUnderTheLockAndNeverTheHost) {
  TestPlug plug;
  plug.ParamAt(2)->DefineFloat("Level", 0, 0, 100, 0.1, "%", "", 1);
  plug.SetParameterFromHost(2, 0.25);
  EXPECT_DOUBLE_EQ(plug.ParamAt(2)->Value(), 25.0);
  EXPECT_EQ(plug.calls, (std::vector<std::string>{"changed:2:1.000000"}));
  EXPECT_TRUE(plug.lockHeldInHooks);
  EXPECT_TRUE(plug.LockFreeForOtherThreads()) << "released afterwards";

  plug.calls.clear();
  plug.SetParameterFromHost(8, 0.5);
  plug.SetParameterFromHost(-1, 0.5);
  EXPECT_TRUE(plug.calls.empty());
}

// Output buffers start at −9 so any sample the run leaves untouched stands out. The block size is
// changed only when it differs, because a change clears the scratch buffers.
class IPlugAudio : public ::testing::Test {
 protected:
  // Runs one block of `frames` through the plug-in with the given host inputs; returns the host outputs.
  std::vector<std::vector<float>> Run(TestPlug& plug, std::vector<std::vector<float>> in, int frames,
                                      bool bypassed) {
    if (frames != plug.BlockSize()) plug.ChangeBlockSize(frames);
    std::vector<std::vector<float>> out(plug.OutputCount(), std::vector<float>(frames, -9.0f));
    std::vector<float*> inPtrs, outPtrs;
    for (auto& v : in) inPtrs.push_back(v.data());
    for (auto& v : out) outPtrs.push_back(v.data());
    plug.ClearChannelBuffers();
    plug.BindInputs(0, plug.InputCount(), inPtrs.data(), frames);
    plug.BindOutputs(0, plug.OutputCount(), outPtrs.data());
    if (bypassed) {
      plug.RunBypassed(frames);
    } else {
      plug.RunProcess(frames);
    }
    return out;
  }
};

// With "2-3", inputs 0 and 1 reach outputs 0 and 1, and output 2, which has no matching input, is
// overwritten with zeros.
TEST_F(IPlugAudio, BaseProcessCopiesMatchingChannelsAndSilencesTheRest) {
  TestPlug plug("2-3");
  auto out = Run(plug, {{0.5f, -0.25f}, {0.125f, 1.0f}}, 2, false);
  EXPECT_EQ(out[0], (std::vector<float>{0.5f, -0.25f}));
  EXPECT_EQ(out[1], (std::vector<float>{0.125f, 1.0f}));
  EXPECT_EQ(out[2], (std::vector<float>{0.0f, 0.0f}));
}

// Only what would arrive subnormal changes, to a zero of its sign; everything else keeps the bits a plain
// cast gives, down to the double just below the smallest normal float that rounds up to it.
TEST_F(IPlugAudio, SubnormalOutputBecomesZeroAndNothingElseChanges) {
  // The double just below FLT_MIN rounds up to FLT_MIN when cast, so it is kept; anything whose
  // float cast would be subnormal becomes a signed zero.
  const double kInf = std::numeric_limits<double>::infinity();
  const double kept[] = {
      0.0,     -0.0,  0.5,  -1.0 / 3.0, FLT_MIN, -FLT_MIN, std::nextafter(double{FLT_MIN}, 0.0),
      FLT_MAX, 1e300, kInf, -kInf};
  for (double x : kept)
    EXPECT_EQ(std::bit_cast<uint32_t>(ToHostFloat(x)), std::bit_cast<uint32_t>(static_cast<float>(x))) << x;
  EXPECT_TRUE(std::isnan(ToHostFloat(std::nan(""))));
  const double flushed[] = {1e-39, -1e-39, FLT_MIN / 2, FLT_TRUE_MIN, -FLT_TRUE_MIN, 1e-300};
  for (double x : flushed) {
    EXPECT_EQ(std::bit_cast<uint32_t>(ToHostFloat(x)),
              std::bit_cast<uint32_t>(std::copysign(0.0f, static_cast<float>(x))))
        << x;
  }

  // Both paths to the host convert through it.
  TestPlug plug("1-1");
  // FLT_TRUE_MIN and −1e−39f are subnormal floats and come out as +0 and −0, while FLT_MIN is
  // normal and passes unchanged.
  const std::vector<float> in = {FLT_TRUE_MIN, -1e-39f, FLT_MIN, 0.25f};
  for (bool bypassed : {false, true}) {
    const auto out = Run(plug, {in}, 4, bypassed)[0];
    EXPECT_EQ(std::bit_cast<uint32_t>(out[1]), std::bit_cast<uint32_t>(-0.0f));
    EXPECT_EQ(out, (std::vector<float>{0.0f, 0.0f, FLT_MIN, 0.25f}));
  }
}

// Input 0 is unconnected, so the single host buffer binds to input 1, and output 0 reads silence.
// An index past the channel count reports unconnected.
TEST_F(IPlugAudio, UnconnectedInputReadsAsSilenceAndTakesNoHostBuffer) {
  TestPlug plug("2-2");
  plug.SetInputsConnected(0, 1, false);
  EXPECT_FALSE(plug.IsInputConnected(0));
  EXPECT_TRUE(plug.IsInputConnected(1));
  EXPECT_FALSE(plug.IsInputConnected(5));
  // The one host buffer goes to the first connected input, input 1.
  auto out = Run(plug, {{0.75f, 0.5f}}, 2, false);
  EXPECT_EQ(out[0], (std::vector<float>{0.0f, 0.0f}));
  EXPECT_EQ(out[1], (std::vector<float>{0.75f, 0.5f}));

  // Ranges beyond the channels, or overflowing, touch only existing channels.
  plug.SetInputsConnected(1, INT32_MAX, false);
  plug.SetOutputsConnected(-3, 4, false);
  EXPECT_FALSE(plug.IsInputConnected(1));
  EXPECT_FALSE(plug.IsOutputConnected(0));
  EXPECT_TRUE(plug.IsOutputConnected(1));
}

// A change to the same size keeps the scratch input from the previous run, so 0.5 comes out again.
// Going to 4 and back to 3 clears it, so the next block reads zeros.
TEST_F(IPlugAudio, ChangeBlockSizeZeroesOnlyOnAChange) {
  TestPlug plug("1-1");
  Run(plug, {{0.5f, 0.5f, 0.5f}}, 3, false);
  plug.ChangeBlockSize(3);
  std::vector<float> out(3, -1.0f);
  float* outPtr = out.data();
  plug.BindOutputs(0, 1, &outPtr);
  plug.RunProcess(3);  // the scratch input still holds the last block
  EXPECT_EQ(out, (std::vector<float>{0.5f, 0.5f, 0.5f}));
  plug.ChangeBlockSize(4);
  plug.ChangeBlockSize(3);
  plug.RunProcess(3);
  EXPECT_EQ(out, (std::vector<float>{0.0f, 0.0f, 0.0f}));
}

// The bypass delay here is 3 samples. Sample s carries the value s + 1, so from index 3 onward the
// output is s − 2 and the first three are silent, across the 5-frame block edges.
TEST_F(IPlugAudio, BypassWithLatencyDelaysEachChannelByExactlyTheLatency) {
  TestPlug plug("2-2", 8, 1, 3);
  std::vector<float> left, right;
  for (int block = 0; block < 3; ++block) {
    std::vector<float> l, r;
    for (int s = 0; s < 5; ++s) {
      l.push_back(static_cast<float>(1 + block * 5 + s));
      r.push_back(-static_cast<float>(1 + block * 5 + s));
    }
    auto out = Run(plug, {l, r}, 5, true);
    left.insert(left.end(), out[0].begin(), out[0].end());
    right.insert(right.end(), out[1].begin(), out[1].end());
  }
  for (int s = 0; s < 15; ++s) {
    float expected = s < 3 ? 0.0f : static_cast<float>(s - 2);
    EXPECT_EQ(left[s], expected) << s;
    EXPECT_EQ(right[s], -expected) << s;
  }

  // Shrinking the delay to one sample starts the line empty, so the first output is 0, not a
  // leftover from the longer line.
  plug.ChangeLatency(1);
  EXPECT_EQ(plug.Delay()->length, 1);
  auto out = Run(plug, {{5, 6}, {7, 8}}, 2, true);
  EXPECT_EQ(out[0], (std::vector<float>{0.0f, 5.0f})) << "the resized line starts silent";

  // With zero latency, bypass copies each input straight to its output.
  plug.ChangeLatency(0);
  out = Run(plug, {{5, 6}, {7, 8}}, 2, true);
  EXPECT_EQ(out[1], (std::vector<float>{7.0f, 8.0f})) << "no latency: a plain copy";
}

}  // namespace
