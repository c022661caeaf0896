// The commands run in-process: what they print, and how each bad input ends (status, one message,
// nothing left behind).

#include <cairo.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <sstream>

#include "host/cli/audio_file.h"
#include "host/cli/cli_error.h"
#include "host/cli/signal_stats.h"
#include "host/cli/state_file.h"
#include "tests/cli/cli_run_support.h"

namespace orvo_cli {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::UnorderedElementsAreArray;

// The folder holds only the inputs made below; after every case its listing must match them
// exactly, so a failed command may leave no output, state file or temporary behind.
TEST(Commands, EachBadInputGivesOneMessageAStatusAndNoOutput) {
  ScratchDir dir;
  WriteAudioFile(dir / "in.wav", TestTone(2, 44100, 4410));
  // The file begins with RIFF and WAVE tags but has no readable audio after them, so the reader
  // gets past its first check before failing.
  WriteText(dir / "corrupt.wav", "RIFF\x24\x00\x00\x00WAVEfmt garbage that is no audio");
  WriteWithSndfile(dir / "quad.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 4, 44100);
  WriteWithSndfile(dir / "low.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, 11025);
  std::filesystem::create_directory(dir / "folder");
  // The listing is taken after every input exists, the folder included, and serves as the
  // expectation for all cases.
  const std::vector<std::string> inputs = dir.Entries();
  const std::string in = dir / "in.wav", out = dir / "out.wav";

  // Bad or missing inputs, unwritable paths and an unloadable module end with kExitProcessing; a
  // bad --set name, value or range, a bad extension and malformed NAME=VALUE end with kExitUsage.
  // Each message part is matched as a substring of the error text.
  const struct {
    std::vector<std::string> args;
    int status;
    std::string messagePart;
  } cases[] = {
      {{"render", dir / "missing.wav", out}, kExitProcessing, "missing.wav': no such file"},
      {{"render", dir / "folder", out}, kExitProcessing, "folder': it is a directory"},
      {{"render", dir / "corrupt.wav", out}, kExitProcessing, "corrupt.wav"},
      {{"render", dir / "quad.wav", out}, kExitProcessing, "has 4 channels; expected 1 (mono) or 2 (stereo)"},
      {{"render", dir / "low.wav", out}, kExitProcessing, "11025 Hz; expected 22050 to 192000 Hz"},
      {{"render", in, out, "--set", "Sustian=80"},
       kExitUsage,
       "unknown parameter 'Sustian'; parameters are: Master Bypass, Level, Attack, Sustain"},
      {{"render", in, out, "--set", "Sustain=loud"}, kExitUsage, "cannot read 'loud' for Sustain"},
      {{"render", in, out, "--set", "Sustain=150"},
       kExitUsage,
       "'150' is out of range for Sustain (0.00% .. 100.00%)"},
      {{"render", in, out, "--set", "Analog Hiss=maybe"}, kExitUsage, "accepted: off, on"},
      {{"render", in, out, "--load-state", dir / "missing.state"},
       kExitProcessing,
       "cannot read state file '" + dir / "missing.state"},
      {{"render", in, dir / "no/such/dir/out.wav"},
       kExitProcessing,
       "cannot write '" + dir / "no/such/dir/out.wav"},
      {{"render", in, out, "--save-state", dir / "no/such/dir/s.state"},
       kExitProcessing,
       "no/such/dir/s.state"},
      {{"render", in, dir / "out.ogg"}, kExitUsage, "expected .wav, .aif, .aiff or .flac"},
      {{"render", in, out, "--module", dir / "none.aaxplugin"}, kExitProcessing, "cannot load module"},
      {{"state", dir / "folder"}, kExitProcessing, "it is a directory"},
      {{"state", dir / "s.state", "--set", "Level=-1"}, kExitUsage, "out of range for Level"},
      {{"params", "--set", "Bypass"}, kExitUsage, "'Bypass' is not NAME=VALUE"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.messagePart);
    const RunResult run = RunInProcess(c.args);
    EXPECT_EQ(run.status, c.status);
    EXPECT_THAT(run.err, HasSubstr(c.messagePart));
    // Exactly one newline on the error stream means a single message line, with no partial report
    // or usage text added.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    // The comparison is unordered because directory iteration order is not fixed.
    EXPECT_THAT(dir.Entries(), UnorderedElementsAreArray(inputs));
  }
}

// A state file is a document, the older byte layout, or damaged. A damaged one is refused with status 2 and
// nothing applied, never read as raw values and reported as loaded.
TEST(Commands, ADamagedStateFileIsRefusedAndTheByteLayoutIsRead) {
  ScratchDir dir;
  // The whole wrapped document is the reference; the damaged cases below cut it short or alter it,
  // so they differ from a good file only in that damage.
  const std::vector<uint8_t> saved = WrapDocument(
      R"({"params":[{"name":"Level","value":70.0},{"name":"Attack","value":50.0},{"name":"Sustain","value":50.0},)"
      R"({"name":"Analog Saturation","value":1.0},{"name":"Analog Hiss","value":1.0},)"
      R"({"name":"Dry/Wet","value":100.0},{"name":"Bright Mod","value":0.0},{"name":"Bypass","value":0.0}],)"
      R"("version":"1.0.1"})");
  std::string lastByteChanged(saved.begin(), saved.end());
  // Changing only the last byte must be enough for the file to be refused, so the load cannot look
  // at the beginning alone.
  lastByteChanged.back() = 'x';
  // The older layout is a four-byte prefix followed by eight raw doubles in the host's byte order;
  // the first value, 25.0, is the one expected for Level below.
  std::string byteLayout("\x08\0\0\0", 4);
  for (double v : {25.0, 50.0, 50.0, 1.0, 1.0, 100.0, 0.0, 0.0})
    byteLayout.append(reinterpret_cast<const char*>(&v), sizeof v);

  const struct {
    const char* what;
    std::string bytes;
    bool damaged;
  } cases[] = {
      {"default document cut to 200 bytes", std::string(saved.begin(), saved.begin() + 200), true},
      {"default document with its last byte changed", lastByteChanged, true},
      {"text", "not json at all", true},
      {"empty file", "", true},
      {"byte layout of eight values", byteLayout, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteText(dir / "s.state", c.bytes);
    const RunResult run = RunInProcess({"params", "--load-state", dir / "s.state"});
    // A damaged file must also leave standard output empty, so no parameter listing suggests that
    // anything was loaded.
    if (c.damaged) {
      EXPECT_EQ(run.status, kExitProcessing);
      EXPECT_THAT(run.err, HasSubstr("s.state' is damaged"));
      EXPECT_EQ(run.out, "");
    } else {
      ASSERT_EQ(run.status, 0) << run.err;
      // The first raw double, 25.0, reaches Level and is printed with two decimals; the output
      // also names the older layout as the source.
      EXPECT_THAT(run.out, testing::ContainsRegex("1 +1 +Level +25\\.00%"));
      EXPECT_THAT(run.out, HasSubstr("older byte layout"));
    }
  }
}

// Only a JSON object is a document; it applies what is well formed in it (never Level here), and one with
// nothing the effect can use is refused as such. Any other counted text, whether it parses or not, is
// damaged.
TEST(Commands, OnlyAJsonObjectIsADocument) {
  ScratchDir dir;
  // An empty refusal means the document must load; the other two strings are what the error text
  // must contain.
  const std::string applied = "", unusable = "holds no entry the effect can use", damaged = "is damaged";
  // The rows separate the outcomes: trailing text after the object, a top-level array, a number
  // and a string are damaged; an object holding no usable entry (only a version, params that is no
  // array, entries that are no objects, a value given as a string) is refused as unusable; one
  // good entry is enough to apply.
  const struct {
    std::string text;
    std::string refusal;
  } cases[] = {
      {"not json at all", damaged},
      {R"({"params":[]} x)", damaged},
      {R"({"params":[{"name":"Attack","value":25.0}]})", applied},
      {R"({"version":"9.9"})", unusable},
      {R"({"params":{"name":"Level","value":25.0}})", unusable},
      {R"({"params":[1,2,3]})", unusable},
      {R"({"params":[{"name":"Level","value":"25"}]})", unusable},
      {R"([{"name":"Level","value":25.0}])", damaged},
      {"12345678", damaged},
      {R"("text")", damaged},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::vector<uint8_t> chunk = WrapDocument(c.text);
    WriteText(dir / "s.state", std::string(chunk.begin(), chunk.end()));
    const RunResult run = RunInProcess({"params", "--load-state", dir / "s.state"});
    if (c.refusal.empty()) {
      EXPECT_EQ(run.status, 0) << run.err;
      // The applied document sets only Attack, so Level keeps 70.00%, the value the default
      // document above also holds.
      EXPECT_TRUE(std::regex_search(run.out, std::regex("1 +1 +Level +70\\.00%"))) << run.out;
    } else {
      EXPECT_EQ(run.status, kExitProcessing);
      EXPECT_THAT(run.err, HasSubstr(c.refusal));
    }
  }
}

// The quick validation is part of the suite: every check must pass, and the totals must count exactly the
// lines printed.
TEST(Commands, ValidateQuickPassesItsChecks) {
  // A fixed seed makes the run, and so the set of lines printed, repeatable.
  const RunResult run = RunInProcess({"validate", "--quick", "--seed", "3"});
  std::istringstream lines(run.out);
  int passed = 0;
  std::vector<std::string> failed;
  for (std::string line; std::getline(lines, line);) {
    // rfind(prefix, 0) == 0 matches the prefix only at the start of the line.
    if (line.rfind("PASS  ", 0) == 0) ++passed;
    // A skipped check is treated as a failure here: the quick run must carry out every check it
    // lists.
    if (line.rfind("FAIL  ", 0) == 0 || line.rfind("SKIP  ", 0) == 0) failed.push_back(line);
  }
  EXPECT_THAT(failed, ElementsAre()) << run.out;
  EXPECT_GT(passed, 0);
  // The totals line must equal the counted PASS lines; with 40 of them it must read "totals: 40
  // checks, 40 passed, 0 failed, 0 skipped in ".
  const std::string totals = "totals: " + std::to_string(passed) + " checks, " + std::to_string(passed) +
                             " passed, 0 failed, 0 skipped in ";
  EXPECT_THAT(run.out, HasSubstr(totals));
  // These checks must appear by name, so dropping one from the quick set is noticed; the INFO line
  // is not counted as a pass.
  for (const char* check :
       {"allocation counter: deliberate", "render-path heap allocations after the first block, stereo",
        "switches off, NaN/Inf then noise", "switches off, note, then silence", "editor open and close, mono",
        "editor open and close, stereo", "INFO  latency stereo 192000 Hz"}) {
    EXPECT_THAT(run.out, HasSubstr(check));
  }
  EXPECT_EQ(run.status, kExitOk) << run.err;
}

TEST(Commands, DescribeAndParamsShowWhatTheHostSees) {
  RunResult run = RunInProcess({"describe"});
  ASSERT_EQ(run.status, 0) << run.err;
  // Substrings of the describe output: the identifiers, both channel layouts with their input and
  // output counts, the codes exactly as quoted, and the count of diagnostic lines.
  for (const char* part : {"com.Tarvik.aax.TarvikOrvo", "component 1: 1 in, 1 out",
                           "component 2: 2 in, 2 out", "0x00010002 (2 channels)", "'EFN1'", "'EFA2'",
                           "'TrVk'", "'Orvo'", "11='TrVk'", "2 diagnostic lines"}) {
    EXPECT_THAT(run.out, HasSubstr(part));
  }

  run = RunInProcess({"params", "--set", "Sustain=25", "--set", "Master Bypass=on"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(run.out, HasSubstr("Master Bypass"));
  // The regex checks the Sustain row by column order only, with any run of spaces between columns:
  // 25.00% as set, then 50.00%.
  EXPECT_THAT(run.out, testing::ContainsRegex("3 +3 +Sustain +25.00% +50.00% +128"));
  EXPECT_THAT(run.out, testing::ContainsRegex("0 +Master Bypass +on +bypass +2"));
  // The summary echoes each --set in the order given on the command line.
  EXPECT_THAT(run.out, HasSubstr("9 host parameters; set Sustain=25; set Master Bypass=on"));
}

// `presets` lists the factory presets; --preset sets every parameter to the preset's value, and a later
// --set still wins.
TEST(Commands, PresetsAreListedAndAppliedBeforeEverySet) {
  RunResult run = RunInProcess({"presets"});
  ASSERT_EQ(run.status, 0) << run.err;
  // Names are padded to one column width, so each line is compared whole, trailing newline
  // included.
  for (const char* line :
       {"default         Default\n", "clean-sustain   Clean Sustain\n", "lead            Lead\n",
        "country-squash  Country Squash\n", "fat-bass        Fat Bass\n", "subtle-glue     Subtle Glue\n"})
    EXPECT_THAT(run.out, HasSubstr(line));

  // The preset is applied before every --set, so Level 40 overrides it while Sustain, Dry/Wet and
  // Analog Hiss keep the preset's values.
  run = RunInProcess({"params", "--preset", "subtle-glue", "--set", "Level=40"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(run.out, testing::ContainsRegex("Sustain +30.00%"));
  EXPECT_THAT(run.out, testing::ContainsRegex("Dry/Wet +50"));
  EXPECT_THAT(run.out, testing::ContainsRegex("Analog Hiss +off"));
  EXPECT_THAT(run.out, testing::ContainsRegex("Level +40.00%"));
  EXPECT_THAT(run.out, HasSubstr("preset subtle-glue; set Level=40"));
}

TEST(Commands, DemoWritesDryWetAndAPictureWhereTheWetSustains) {
  ScratchDir dir;
  // The demo writes into the folder given, which does not exist beforehand, and must print the
  // picture's path.
  const RunResult run = RunInProcess({"demo", dir / "demo"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(run.out, HasSubstr(dir / "demo/demo.png"));
  std::vector<std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(dir / "demo"))
    files.push_back(e.path().filename());
  EXPECT_THAT(files, testing::UnorderedElementsAre("demo-dry.wav", "demo-wet.wav", "demo.png"));

  const AudioData dry = ReadAudioFile(dir / "demo/demo-dry.wav");
  const AudioData wet = ReadAudioFile(dir / "demo/demo-wet.wav");
  ASSERT_EQ(wet.Frames(), dry.Frames());
  // Where the held chord dies away in the dry phrase, the wet one is still sounding.
  const std::vector<double> dryEnv = RmsEnvelope(dry, dry.sampleRate),
                            wetEnv = RmsEnvelope(wet, wet.sampleRate);
  // With the sample rate passed as the second argument, index 4 is the fifth envelope value; there
  // the wet RMS must exceed twice the dry RMS.
  EXPECT_GT(wetEnv[4], 2.0 * dryEnv[4]);

  // Decoding with cairo only shows the file is a readable PNG; its pixels are not checked. The
  // surface is destroyed whatever its status.
  cairo_surface_t* image = cairo_image_surface_create_from_png((dir / "demo/demo.png").c_str());
  EXPECT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
  cairo_surface_destroy(image);
}

}  // namespace
}  // namespace orvo_cli
