// orvo-host render against the same effect driven directly through the host library: the command line
// must add nothing and lose nothing.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "host/cli/audio_file.h"
#include "host/cli/effect_session.h"
#include "host/cli/state_file.h"
#include "tests/cli/cli_run_support.h"
#include "tests/cli/render_reference.h"

namespace orvo_cli {
namespace {

using ::testing::HasSubstr;

// Each case runs the command with its own block size, rate, channel count, settings and optional
// state, then compares its output sample for sample with RenderDirectly given the same inputs; any
// difference in value or length fails the case.
TEST(RenderCommand, EqualsTheEffectDrivenDirectly) {
  // The command reads this text from doc.json, while the direct render gets it wrapped by
  // WrapDocument, so the loadState cases also check that both routes reach the effect with the
  // same values.
  const std::string levelDocument =
      R"({"params":[{"name":"Level","value":25.0},{"name":"Sustain","value":90.0}]})";
  const struct {
    int channels, rate, block;
    double seconds;
    std::vector<ParamSetting> settings;
    bool loadState;
  } cases[] = {
      {2, 44100, 512, 0.5, {}, false},
      {1, 48000, 100, 0.4, {{"Sustain", "80"}, {"Analog Hiss", "off"}}, false},
      {2, 96000, 37, 0.3, {{"Bright Mod", "on"}}, true},
      {1, 22050, 4096, 0.6, {{"Master Bypass", "on"}}, false},
      {2, 192000, 1000, 0.2, {{"Dry/Wet", "40"}, {"Attack", "10.00%"}}, true},
  };
  // Block sizes need not divide the frame count: at 96000 Hz for 0.3 s there are 28800 frames,
  // which is 778 blocks of 37 and a last block of 14, and RenderDirectly renders that short tail
  // the same way.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.channels) + " ch, " + std::to_string(c.rate) + " Hz, block " +
                 std::to_string(c.block));
    ScratchDir dir;
    const AudioData input = TestSignal(c.channels, c.rate, c.seconds);
    WriteAudioFile(dir / "in.wav", input);
    WriteText(dir / "doc.json", levelDocument);
    std::vector<std::string> args = {"render", dir / "in.wav", dir / "out.wav", "--block",
                                     std::to_string(c.block)};
    // RenderDirectly loads the state before applying the settings, so a --set value overrides the
    // loaded one in both renders.
    if (c.loadState) args.insert(args.end(), {"--load-state", dir / "doc.json"});
    for (const ParamSetting& s : c.settings) args.insert(args.end(), {"--set", s.name + "=" + s.value});

    const RunResult run = RunProgram(dir, args);
    ASSERT_EQ(run.status, 0) << run.err;
    // A successful render writes nothing at all to stderr.
    EXPECT_EQ(run.err, "");
    EXPECT_THAT(run.out, HasSubstr("x real time"));
    const std::vector<uint8_t> state = WrapDocument(levelDocument);
    ExpectSameSamples(ReadAudioFile(dir / "out.wav"),
                      RenderDirectly(input, c.block, c.settings, c.loadState ? &state : nullptr));
  }
}

TEST(RenderCommand, SavedStateHoldsTheSettingsAndReproducesTheRender) {
  ScratchDir dir;
  WriteAudioFile(dir / "in.wav", TestSignal(2, 44100, 0.5));
  RunResult run = RunProgram(dir, {"render", dir / "in.wav", dir / "a.wav", "--set", "Level=25",
                                   "--save-state", dir / "level.state"});
  ASSERT_EQ(run.status, 0) << run.err;
  const StateFile saved = ReadStateFile(dir / "level.state");
  ASSERT_EQ(saved.form, StateForm::kChunk);
  const nlohmann::json document = *ChunkDocument(saved.chunk);
  EXPECT_EQ(document["params"][0]["name"], "Level");
  EXPECT_EQ(document["params"][0]["value"].get<double>(), 25.0);
  // The reported byte count must equal the size of the chunk actually stored in the file.
  EXPECT_THAT(run.out, HasSubstr("saved " + std::to_string(saved.chunk.size()) + " bytes of state"));

  run = RunProgram(dir, {"render", dir / "in.wav", dir / "b.wav", "--load-state", dir / "level.state"});
  ASSERT_EQ(run.status, 0) << run.err;
  // This phrase in the output shows the file was read as a state chunk.
  EXPECT_THAT(run.out, HasSubstr("(state chunk data)"));
  ExpectSameSamples(ReadAudioFile(dir / "b.wav"), ReadAudioFile(dir / "a.wav"));

  // The `state` command writes the same chunk for the same settings.
  run = RunProgram(dir, {"state", dir / "cmd.state", "--set", "Level=25"});
  ASSERT_EQ(run.status, 0) << run.err;
  // The two files must be byte-identical, not just equivalent.
  EXPECT_EQ(ReadWholeText(dir / "cmd.state"), ReadWholeText(dir / "level.state"));
  EXPECT_THAT(run.out, HasSubstr("Level 25.0, Attack 50.0"));
}

// Verbose shows one block line per render call: even the longest --block reaches the effect whole.
TEST(RenderCommand, KeepsTheModulesDiagnosticsOutOfItsOutputUnlessVerbose) {
  ScratchDir dir;
  const AudioData input = TestSignal(1, 44100, 0.5);
  WriteAudioFile(dir / "in.wav", input);
  // Rounds up, so a final partial block counts as one render call.
  const int64_t blocks = (input.Frames() + kMaxBlockFrames - 1) / kMaxBlockFrames;
  for (const bool verbose : {false, true}) {
    std::vector<std::string> args = {"render", dir / "in.wav", dir / "out.wav", "--block",
                                     std::to_string(kMaxBlockFrames)};
    if (verbose) args.push_back("--verbose");
    const RunResult run = RunProgram(dir, args);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.find("***** inputs 1 *****") != std::string::npos, verbose) << run.out;
    int64_t lines = 0;
    // The search restarts one past each hit so that every occurrence is counted once.
    for (size_t at = run.out.find("attach input buffers: 0 - 2\n"); at != std::string::npos;
         at = run.out.find("attach input buffers: 0 - 2\n", at + 1))
      ++lines;
    // Without --verbose none of these lines may appear. With --verbose there must be exactly one
    // per render call, so a --block of kMaxBlockFrames must not be split further.
    EXPECT_EQ(lines, verbose ? blocks : 0) << run.out;
  }
}

}  // namespace
}  // namespace orvo_cli
