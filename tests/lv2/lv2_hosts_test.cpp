// The bundle in real Linux hosts' tools: the description validates against the LV2 schemas, lv2info lists
// both plug-ins with their ports, and lv2apply, lv2file and GStreamer's LV2 element render sample for sample
// what `orvo-host render` renders with the same settings, mono and stereo, at 44.1 and 96 kHz. A test whose
// tool is missing is skipped (scripts/setup.sh installs them all).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "lv2/lv2_ports.h"
#include "plugin/factory_presets.h"
#include "tests/cli/cli_run_support.h"
#include "tests/lv2/lv2_test_host.h"

namespace {

using orvo_cli::AudioData;
using orvo_cli::RunResult;
using orvo_cli::ScratchDir;
using orvo_cli::ShellQuoted;

// Why a test cannot run here, or nothing. A bundle built with sanitizers loads only into instrumented
// programs, so the tools that run the plug-in are skipped in such builds.
std::string MissingTool(const std::string& tool, bool runsPlugin) {
#ifdef ORVO_INSTRUMENTED
  if (runsPlugin) return "the bundle is built with sanitizers, which " + tool + " cannot load";
#else
  (void)runsPlugin;
#endif
  if (std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) != 0)
    return tool + " is not installed";
  return "";
}

#define REQUIRE_TOOL(tool) \
  if (const std::string why = MissingTool(tool, false); !why.empty()) GTEST_SKIP() << why
#define REQUIRE_HOST(tool) \
  if (const std::string why = MissingTool(tool, true); !why.empty()) GTEST_SKIP() << why

// Runs a shell command with the built bundle as the only LV2 bundle the tools see.
RunResult Shell(const ScratchDir& dir, const std::string& command) {
  const std::string env =
      "LV2_PATH=" + ShellQuoted(ORVO_LV2_DIR) + " GST_REGISTRY=" + ShellQuoted(dir / "gst.reg") + " ";
  const int raw = std::system((env + command + " >" + ShellQuoted(dir / ".out") + " 2>&1").c_str());
  RunResult result;
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  result.out = orvo_cli::ReadWholeText(dir / ".out");
  return result;
}

struct Setting {
  const char* name;    // as orvo-host takes it
  const char* symbol;  // the port symbol
  const char* value;   // a number a float port carries exactly
  const char* text;    // what orvo-host reads for it
};

const std::vector<Setting> kVoicing = {
    {"Sustain", "sustain", "80", "80"},
    {"Attack", "attack", "25", "25"},
    {"Level", "level", "60", "60"},
    {"Dry/Wet", "dry_wet", "75", "75"},
    {"Analog Hiss", "analog_hiss", "0", "off"},
    {"Bright Mod", "bright_mod", "1", "on"},
};

struct Case {
  int channels;
  int rate;
  bool voiced;  // kVoicing, else the defaults (the hiss on: both hosts start it from the same seed)
};

std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  return std::string(info.param.channels == 1 ? "Mono" : "Stereo") + std::to_string(info.param.rate) +
         (info.param.voiced ? "Voiced" : "Defaults");
}

class Lv2Hosts : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    const Case c = GetParam();
    const lv2_test::Channels signal = lv2_test::TestSignal(c.channels, c.rate, c.rate / 2);
    input.channels = c.channels;
    input.sampleRate = c.rate;
    for (size_t i = 0; i < signal[0].size(); ++i)
      for (int ch = 0; ch < c.channels; ++ch) input.samples.push_back(signal[static_cast<size_t>(ch)][i]);
    orvo_cli::WriteAudioFile(dir / "in.wav", input);
    std::vector<std::string> args = {"render", dir / "in.wav", dir / "host.wav"};
    for (const Setting& s : Settings())
      args.insert(args.end(), {"--set", std::string(s.name) + "=" + s.text});
    const RunResult host = orvo_cli::RunProgram(dir, args);
    ASSERT_EQ(host.status, 0) << host.err;
    expected = orvo_cli::ReadAudioFile(dir / "host.wav");
  }

  std::vector<Setting> Settings() const { return GetParam().voiced ? kVoicing : std::vector<Setting>{}; }
  std::string Uri() const { return orvo_lv2::PluginUri(GetParam().channels); }

  void ExpectSameAsHost(const RunResult& run, const std::string& output) {
    ASSERT_EQ(run.status, 0) << run.out;
    const AudioData rendered = orvo_cli::ReadAudioFile(output);
    EXPECT_EQ(rendered.channels, expected.channels);
    EXPECT_EQ(rendered.sampleRate, expected.sampleRate);
    ASSERT_EQ(rendered.samples.size(), expected.samples.size());
    size_t differing = 0;
    for (size_t i = 0; i < expected.samples.size(); ++i)
      differing += rendered.samples[i] != expected.samples[i];
    EXPECT_EQ(differing, 0u) << "of " << expected.samples.size() << " samples";
  }

  ScratchDir dir;
  AudioData input;
  AudioData expected;
};

TEST_P(Lv2Hosts, Lv2applyRendersWhatOrvoHostRenders) {
  REQUIRE_HOST("lv2apply");
  std::string command = "lv2apply -i " + ShellQuoted(dir / "in.wav") + " -o " + ShellQuoted(dir / "out.wav");
  for (const Setting& s : Settings()) command += std::string(" -c ") + s.symbol + " " + s.value;
  ExpectSameAsHost(Shell(dir, command + " " + Uri()), dir / "out.wav");
}

TEST_P(Lv2Hosts, Lv2fileRendersWhatOrvoHostRenders) {
  REQUIRE_HOST("lv2file");
  std::string command =
      "lv2file -b 333 -i " + ShellQuoted(dir / "in.wav") + " -o " + ShellQuoted(dir / "out.wav");
  for (const Setting& s : Settings()) command += std::string(" -p ") + s.symbol + ":" + s.value;
  ExpectSameAsHost(Shell(dir, command + " " + Uri()), dir / "out.wav");
}

// GStreamer names the element after the URI and its properties after the port symbols; it starts switches
// off whatever their defaults, so every control is given.
TEST_P(Lv2Hosts, GstreamerRendersWhatOrvoHostRenders) {
  REQUIRE_HOST("gst-launch-1.0");
  std::string element = Uri();
  for (char& ch : element)
    if (ch == ':') ch = '-';
  TarvikOrvo* plugin = CreateEffectInstance();
  std::string properties = " enabled=true";
  for (uint32_t i = 0; i < orvo_lv2::kParamPorts; ++i) {
    const PluginParam& p = *plugin->ParamAt(static_cast<int32_t>(i));
    std::string symbol = orvo_lv2::PortSymbol(p);
    std::string value = std::to_string(static_cast<int>(p.DefaultValue()));
    for (const Setting& s : Settings())
      if (symbol == s.symbol) value = s.value;
    if (orvo_lv2::IsToggle(p)) value = value == "0" ? "false" : "true";
    for (char& ch : symbol)
      if (ch == '_') ch = '-';
    properties += " " + symbol + "=" + value;
  }
  plugin->Release();
  const std::string raw = "audio/x-raw,format=F32LE";
  const std::string command = "gst-launch-1.0 -q filesrc location=" + ShellQuoted(dir / "in.wav") +
                              " ! wavparse ! audioconvert ! " + raw + " ! " + element + properties +
                              " ! audioconvert ! " + raw +
                              " ! wavenc ! filesink location=" + ShellQuoted(dir / "out.wav");
  ExpectSameAsHost(Shell(dir, command), dir / "out.wav");
}

INSTANTIATE_TEST_SUITE_P(Layouts, Lv2Hosts,
                         ::testing::Values(Case{1, 44100, false}, Case{1, 44100, true}, Case{2, 44100, true},
                                           Case{1, 96000, true}, Case{2, 96000, false}, Case{2, 96000, true}),
                         CaseName);

// Every factory preset, loaded from the bundle by its label in a host's preset menu, renders what
// `orvo-host render --preset NAME` renders; the default preset renders the defaults.
TEST(Lv2Bundle, EveryFactoryPresetRendersWhatOrvoHostRendersWithIt) {
  REQUIRE_HOST("lv2file");
  ScratchDir dir;
  AudioData input;
  input.channels = 1;
  input.sampleRate = 44100;
  input.samples = lv2_test::TestSignal(1, 44100, 20000)[0];
  orvo_cli::WriteAudioFile(dir / "in.wav", input);
  ASSERT_EQ(orvo_cli::RunProgram(dir, {"render", dir / "in.wav", dir / "defaults.wav"}).status, 0);
  for (const factory_presets::Preset& preset : factory_presets::kPresets) {
    const std::string name(preset.name);
    ASSERT_EQ(
        orvo_cli::RunProgram(dir, {"render", dir / "in.wav", dir / "host.wav", "--preset", name}).status, 0);
    const RunResult run = Shell(dir, "lv2file -P " + ShellQuoted(std::string(preset.label)) + " -i " +
                                         ShellQuoted(dir / "in.wav") + " -o " + ShellQuoted(dir / "out.wav") +
                                         " " + orvo_lv2::kMonoUri);
    ASSERT_EQ(run.status, 0) << run.out;
    const auto host = orvo_cli::ReadAudioFile(dir / "host.wav").samples;
    EXPECT_EQ(orvo_cli::ReadAudioFile(dir / "out.wav").samples, host) << name;
    EXPECT_EQ(host == orvo_cli::ReadAudioFile(dir / "defaults.wav").samples, name == "default") << name;
  }
}

TEST(Lv2Bundle, TheDescriptionValidatesAgainstTheLv2Schemas) {
  REQUIRE_TOOL("lv2_validate");
  REQUIRE_TOOL("sord_validate");
  ScratchDir dir;
  const std::string bundle = std::string(ORVO_LV2_DIR) + "/tarvikorvo.lv2/";
  const RunResult run =
      Shell(dir, "lv2_validate " + ShellQuoted(bundle + "manifest.ttl") + " " +
                     ShellQuoted(bundle + "tarvikorvo.ttl") + " " + ShellQuoted(bundle + "presets.ttl"));
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("Found 0 errors"), std::string::npos) << run.out;
}

// lv2info loads the bundle as hosts do: both plug-ins, their name, author, preset and every port.
TEST(Lv2Bundle, Lv2infoShowsBothPluginsWithTheirPorts) {
  REQUIRE_TOOL("lv2info");
  ScratchDir dir;
  for (int channels : {1, 2}) {
    const RunResult run = Shell(dir, std::string("lv2info ") + orvo_lv2::PluginUri(channels));
    ASSERT_EQ(run.status, 0) << run.out;
    const std::string& out = run.out;
    std::vector<std::string> expected = {channels == 1 ? "TarvikOrvo Mono" : "TarvikOrvo Stereo",
                                         "Author:            Tarvik", "reported by port 9", "Default",
                                         "http://lv2plug.in/ns/ext/state#interface"};
    const char* symbols[] = {"level",   "attack",     "sustain", "analog_saturation", "analog_hiss",
                             "dry_wet", "bright_mod", "bypass",  "enabled",           "latency"};
    for (const char* s : symbols) expected.push_back(std::string("Symbol:      ") + s + "\n");
    for (const char* s : channels == 1 ? std::vector<const char*>{"in", "out"}
                                       : std::vector<const char*>{"in_l", "in_r", "out_l", "out_r"})
      expected.push_back(std::string("Symbol:      ") + s + "\n");
    for (const std::string& text : expected)
      EXPECT_NE(out.find(text), std::string::npos) << text << "\n" << out;
    const uint32_t ports = orvo_lv2::PortCount(channels);
    EXPECT_NE(out.find("Port " + std::to_string(ports - 1) + ":"), std::string::npos);
    EXPECT_EQ(out.find("Port " + std::to_string(ports) + ":"), std::string::npos);
    EXPECT_NE(out.find("Properties:  http://lv2plug.in/ns/lv2core#toggled"), std::string::npos);
  }
}

// `cmake --install` puts the bundle in the prefix's lib/lv2, where hosts find both plug-ins.
TEST(Lv2Bundle, InstallPutsTheBundleInThePrefix) {
  REQUIRE_TOOL("lv2ls");
  ScratchDir dir;
  const RunResult install =
      Shell(dir, ShellQuoted(CMAKE_COMMAND) + " --install " + ShellQuoted(ORVO_BUILD_DIR) + " --prefix " +
                     ShellQuoted(dir / "prefix"));
  ASSERT_EQ(install.status, 0) << install.out;
  const RunResult list = Shell(dir, "LV2_PATH=" + ShellQuoted(dir / "prefix/lib/lv2") + " lv2ls");
  EXPECT_EQ(list.out, std::string(orvo_lv2::kMonoUri) + "\n" + orvo_lv2::kStereoUri + "\n");
}

}  // namespace
