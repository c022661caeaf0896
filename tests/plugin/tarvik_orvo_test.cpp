#include "plugin/tarvik_orvo.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "plugin/factory_presets.h"
#include "tests/plugin/test_orvo.h"

namespace {

std::string Display(const PluginParam& p, bool texts) {
  char out[32];
  p.FormatValue(p.Value(), false, out, texts);
  return out;
}

TEST(TarvikOrvo, DefinesItsIdentityAndEightParametersInOrder) {
  TestOrvo plug;
  EXPECT_STREQ(plug.EffectName(), "TarvikOrvo");
  EXPECT_STREQ(plug.ProductName(), "");
  EXPECT_STREQ(plug.ManufacturerName(), "Tarvik");
  EXPECT_EQ(plug.UniqueId(), 0x4F72766F);        // "Orvo"
  EXPECT_EQ(plug.ManufacturerId(), 0x5472566B);  // "TrVk"
  EXPECT_EQ(plug.VendorVersion(), 0x10001);
  EXPECT_EQ(plug.ApiCode(), 4);
  EXPECT_EQ(plug.Latency(), 0);
  ASSERT_EQ(plug.ChannelConfigCount(), 2);
  EXPECT_EQ(plug.InputCount(), 2);

  struct Row {
    const char* name;
    int kind;
    double value, min, max, step;
    const char* label;
    double curve;
    int decimals;
    const char* shown;
  } rows[] = {
      {"Level", kParamFloat, 70, 0, 100, 0.1, "%", 2.0, 1, "70.0"},
      {"Attack", kParamFloat, 50, 0, 100, 0.1, "%", 1.0, 1, "50.0"},
      {"Sustain", kParamFloat, 50, 0, 100, 0.1, "%", 1.0, 1, "50.0"},
      {"Analog Saturation", kParamBoolean, 1, 0, 1, 0.1, "", 1.0, 1, "on"},
      {"Analog Hiss", kParamBoolean, 1, 0, 1, 0.1, "", 1.0, 1, "on"},
      {"Dry/Wet", kParamFloat, 100, 0, 100, 1.0, "", 1.0, 0, "100"},
      {"Bright Mod", kParamBoolean, 0, 0, 1, 0.1, "", 1.0, 1, "off"},
      {"Bypass", kParamBoolean, 0, 0, 1, 0.1, "", 1.0, 1, "off"},
  };
  ASSERT_EQ(plug.ParamCount(), 8);
  for (int i = 0; i < 8; ++i) {
    const PluginParam& p = *plug.ParamAt(i);
    const Row& r = rows[i];
    EXPECT_STREQ(p.Name(), r.name);
    EXPECT_EQ(p.Kind(), r.kind) << r.name;
    EXPECT_EQ(p.Value(), r.value) << r.name;
    EXPECT_EQ(p.DefaultValue(), r.value) << r.name;
    EXPECT_EQ(p.Min(), r.min) << r.name;
    EXPECT_EQ(p.Max(), r.max) << r.name;
    EXPECT_EQ(p.Step(), r.step) << r.name;
    EXPECT_STREQ(p.Label(), r.label) << r.name;
    EXPECT_STREQ(p.Group(), "") << r.name;
    EXPECT_EQ(p.Curve(), r.curve) << r.name;
    EXPECT_EQ(p.Decimals(), r.decimals) << r.name;
    EXPECT_EQ(Display(p, true), r.shown) << r.name;
  }

  // Construction notifies nothing: the engine keeps its own initial settings, with the output silent.
  EXPECT_EQ(plug.engine.level, 0.0);
  EXPECT_EQ(plug.engine.attackMs, 100.0);
}

// Each factory preset gives every parameter a value of its range once, by the parameter's own name, so a
// renamed parameter or a value out of range shows here rather than as a preset that silently differs.
TEST(TarvikOrvo, EveryFactoryPresetSetsEachParameterOnceWithinItsRange) {
  TestOrvo plug;
  for (const factory_presets::Preset& preset : factory_presets::kPresets) {
    for (int32_t i = 0; i < plug.ParamCount(); ++i) {
      const PluginParam& p = *plug.ParamAt(i);
      int found = 0;
      for (const factory_presets::Setting& s : preset.settings) {
        if (s.param != p.Name()) continue;
        ++found;
        EXPECT_EQ(p.Clamp(s.value), s.value) << preset.name << " " << p.Name();
      }
      EXPECT_EQ(found, 1) << preset.name << " " << p.Name();
    }
  }
  // The default preset is the defaults.
  for (const factory_presets::Setting& s : factory_presets::Find("default")->settings)
    for (int32_t i = 0; i < plug.ParamCount(); ++i) {
      if (s.param == plug.ParamAt(i)->Name()) {
        EXPECT_EQ(s.value, plug.ParamAt(i)->DefaultValue()) << s.param;
      }
    }
}

TEST(TarvikOrvo, ParametersReachTheEngine) {
  TestOrvo plug;
  plug.HostSetsParameter(kLevel, 0.5);  // Level 25 %
  EXPECT_DOUBLE_EQ(plug.ParamAt(kLevel)->Value(), 25.0);
  EXPECT_DOUBLE_EQ(plug.engine.level, 0.5);

  struct AttackCase {
    double percent, ms;
  } attacks[] = {{0, 1600}, {50, 850}, {100, 100}};
  for (const AttackCase& c : attacks) {
    plug.HostSetsParameter(kAttack, c.percent / 100.0);
    EXPECT_DOUBLE_EQ(plug.engine.attackMs, c.ms);
    // Before the first reset the engine's initial rate applies.
    EXPECT_EQ(plug.engine.attackCoeff, std::exp(-1.0 / (44100 * (c.ms / 1000.0))));
  }
  plug.ChangeSampleRate(48000.0);
  plug.ResetProcessing();
  EXPECT_EQ(plug.engine.attackCoeff, std::exp(-1.0 / (144000 * (100.0 / 1000.0))))
      << "the reset recomputes the coefficient for the oversampled rate";

  plug.HostSetsParameter(kSustain, 1.0);
  EXPECT_EQ(plug.engine.sustain, 0.0);
  plug.HostSetsParameter(kDryWet, 0.4);
  EXPECT_DOUBLE_EQ(plug.engine.mix, 0.4);

  // A boolean at 0.7 counts as on, though it displays "off".
  plug.HostSetsParameter(kBrightMod, 0.73);
  EXPECT_DOUBLE_EQ(plug.ParamAt(kBrightMod)->Value(), 0.7);
  EXPECT_TRUE(plug.engine.bright);
  EXPECT_EQ(Display(*plug.ParamAt(kBrightMod), true), "off");
  plug.HostSetsParameter(kSaturation, 0.0);
  plug.HostSetsParameter(kHiss, 0.4);
  EXPECT_FALSE(plug.engine.saturate);
  EXPECT_FALSE(plug.engine.hiss);
  plug.HostSetsParameter(kBypass, 1.0);  // no editor: the engine flag only
  EXPECT_TRUE(plug.engine.bypass);

  // The editor path reaches the engine too, after telling the host.
  plug.SetParameterFromGUI(kLevel, 1.0);
  EXPECT_EQ(plug.engine.level, 1.0);
  EXPECT_EQ(plug.hostNotifications, 1);
  plug.ParameterChanged(8, kChangeFromHost);
  plug.ParameterChanged(-1, kChangeFromHost);
}

TEST(TarvikOrvo, ResetProcessingPreparesTheEngineForTheRate) {
  struct Case {
    double rate;
    int oversampling;
  } cases[] = {{22050, 8}, {44100, 4}, {48000, 3}, {88200, 2}, {96000, 1}, {192000, 1}, {44100.9, 4}};
  TestOrvo plug;
  for (const Case& c : cases) {
    plug.ChangeSampleRate(c.rate);
    plug.ResetProcessing();
    EXPECT_EQ(plug.engine.sampleRate, static_cast<int>(c.rate)) << c.rate;
    EXPECT_EQ(plug.engine.oversampling, c.oversampling) << c.rate;
    EXPECT_EQ(plug.engine.blockSize, 1024) << c.rate;
  }
  EXPECT_FALSE(plug.engine.monoInput);
  // A mono instance leaves input 1 unconnected: the detector then sums the channels.
  plug.SetInputsConnected(1, 1, false);
  plug.ResetProcessing();
  EXPECT_TRUE(plug.engine.monoInput);
}

TEST(TarvikOrvo, ProcessAudioRunsTheEngineAndIgnoresEmptyBlocks) {
  TestOrvo plug;
  // At 96 kHz the frame does not oversample, so no filter stands between the level and the output.
  plug.ChangeSampleRate(96000.0);
  plug.ResetProcessing();
  double in0[4] = {0.1, 0.2, 0.3, 0.4}, in1[4] = {0.1, 0.2, 0.3, 0.4};
  double out0[4] = {7, 7, 7, 7}, out1[4] = {7, 7, 7, 7};
  double* ins[2] = {in0, in1};
  double* outs[2] = {out0, out1};
  plug.ProcessAudio(ins, outs, 0);
  EXPECT_EQ(out0[0], 7.0);
  EXPECT_EQ(in0[0], 0.1);

  // Before Level is delivered the engine's level is 0 and the processed path is silent.
  plug.ProcessAudio(ins, outs, 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(out0[i], 0.0);
    EXPECT_EQ(out1[i], in1[i]) << "outputs carry the processed block";
  }

  plug.NotifyAllParametersChanged(kChangeFromHost);
  std::vector<float> left(256), right(256);
  double energy = 0;
  for (int block = 0; block < 8; ++block) {
    for (int i = 0; i < 256; ++i) left[i] = right[i] = 0.3f * std::sin(0.05f * (block * 256 + i));
    plug.RenderBlock(left, right);
    for (float s : left) energy += s * s;
  }
  EXPECT_GT(energy, 0.1) << "with the defaults delivered, the effect is heard";
}

// Each channel comes out on its own side: with one side silent (and the hiss off, which feeds both), that
// side stays all but silent (the shared gain leaves nothing audible) and the other carries the signal.
// Identical inputs would hide a swap.
TEST(TarvikOrvo, ProcessAudioKeepsLeftAndRightApart) {
  for (int loud : {0, 1}) {
    SCOPED_TRACE(loud);
    TestOrvo plug;
    plug.ChangeSampleRate(44100.0);
    plug.ResetProcessing();
    plug.ParamAt(kHiss)->SetValue(0.0);
    plug.NotifyAllParametersChanged(kChangeFromHost);
    double energy[2] = {0.0, 0.0};
    for (int block = 0; block < 4; ++block) {
      std::vector<float> sides[2] = {std::vector<float>(256, 0.0f), std::vector<float>(256, 0.0f)};
      for (int i = 0; i < 256; ++i) sides[loud][i] = 0.3f * std::sin(0.05f * (block * 256 + i));
      plug.RenderBlock(sides[0], sides[1]);
      for (int c = 0; c < 2; ++c)
        for (float v : sides[c]) energy[c] += double(v) * v;
    }
    EXPECT_GT(energy[loud], 0.1);
    EXPECT_LT(energy[1 - loud], energy[loud] * 1e-9);
  }
}

// Each path runs on its own against the render thread, so that the other path's locking cannot hide a
// missing lock from ThreadSanitizer; the changer keeps going until the last block is done.
TEST(TarvikOrvo, HostAndEditorChangesWhileBlocksRenderAreSerialisedByTheLock) {
  for (bool fromEditor : {false, true}) {
    TestOrvo plug;
    plug.ChangeSampleRate(48000.0);
    plug.ResetProcessing();
    plug.NotifyAllParametersChanged(kChangeFromHost);
    std::atomic<bool> rendered{false};
    int changes = 0;
    std::thread changer([&] {
      for (int n = 0; !rendered.load() || n < 16; ++n, ++changes) {
        const int32_t index = n % 8;
        const double position = (n % 11) / 10.0;
        if (fromEditor) {
          plug.SetParameterFromGUI(index, position);
        } else {
          plug.HostSetsParameter(index, position);
        }
      }
    });
    std::vector<float> left(128), right(128);
    for (int block = 0; block < 100; ++block) {
      for (int i = 0; i < 128; ++i) left[i] = right[i] = 0.2f * std::sin(0.01f * (block * 128 + i));
      plug.RenderBlock(left, right);
      for (float s : left) ASSERT_TRUE(std::isfinite(s));
    }
    rendered = true;
    changer.join();
    EXPECT_EQ(plug.hostNotifications, fromEditor ? changes : 0);
  }
}

}  // namespace
