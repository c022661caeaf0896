/*
 * Tests ParseCommandLine, which turns the words after the program name into a CommandLine holding
 * a command kind, positional paths and options, and UsageText, which documents the same grammar.
 * Good lines are compared field by field with an expected CommandLine built through Line(); bad
 * lines must throw a usage CliError whose one-line message contains the offending word or what
 * would have been accepted. Options may come before, between or after the positionals, in either
 * the "--opt value" or the "--opt=value" form, and each command accepts only the options that
 * apply to it.
 */
#include "host/cli/cli_args.h"

#include <gtest/gtest.h>

#include "host/cli/cli_error.h"
#include "tests/cli/cli_test_support.h"

namespace orvo_cli {
namespace {

// A word list and the CommandLine it must parse to; any field a case does not set keeps the
// CommandLine default on both sides.
struct GoodCase {
  std::vector<std::string> args;
  CommandLine expected;
};

// Builds an expected CommandLine from the kind and its paths, with empty paths when a command
// takes none; callers then fill in the option fields one by one.
CommandLine Line(CommandKind kind, std::string in = "", std::string out = "") {
  CommandLine line;
  line.command = kind;
  line.inputPath = std::move(in);
  line.outputPath = std::move(out);
  return line;
}

TEST(CliArgs, ReadsGoodCommandLines) {
  CommandLine renderAll = Line(CommandKind::kRender, "in.wav", "out.flac");
  // Settings keep the order they were given in and the value text exactly as typed, such as
  // "25.00%"; nothing is converted while parsing.
  renderAll.settings = {{"Sustain", "80"}, {"Master Bypass", "on"}, {"Level", "25.00%"}};
  renderAll.blockFrames = 64;
  renderAll.loadStatePath = "a.state";
  renderAll.saveStatePath = "b.state";
  renderAll.modulePath = "/m.aaxplugin";
  renderAll.verbose = true;
  CommandLine stateSet = Line(CommandKind::kState, "", "s.bin");
  stateSet.settings = {{"Dry/Wet", "a=b"}};
  CommandLine validateQuick = Line(CommandKind::kValidate);
  validateQuick.quick = true;
  // 4294967295 is the largest value a 32-bit unsigned integer can hold; the bad cases show that
  // 4294967296 is refused.
  validateQuick.seed = 4294967295u;
  validateQuick.modulePath = "m";
  CommandLine paramsLoad = Line(CommandKind::kParams);
  paramsLoad.loadStatePath = "x.json";
  CommandLine snapshot = Line(CommandKind::kSnapshot, "", "pedal.png");
  snapshot.settings = {{"Level", "25"}};
  snapshot.loadStatePath = "a.state";
  CommandLine edit = Line(CommandKind::kEdit);
  edit.settings = {{"Bypass", "on"}};
  edit.loadStatePath = "a.state";
  edit.saveStatePath = "b.state";
  CommandLine renderPreset = Line(CommandKind::kRender, "in.wav", "out.wav");
  renderPreset.presetName = "fat-bass";
  renderPreset.settings = {{"Level", "50"}};

  // Points the rows pin down: --help makes the line a help request even after an unknown option;
  // demo writes to "orvo-demo" unless given a folder; "--" ends the options, so "-in.wav" and "-"
  // become paths; and for --set only the first '=' splits name from value.
  const GoodCase cases[] = {
      {{"describe"}, Line(CommandKind::kDescribe)},
      {{"help"}, Line(CommandKind::kHelp)},
      {{"render", "--bogus", "--help"}, Line(CommandKind::kHelp)},
      {{"demo"}, Line(CommandKind::kDemo, "", "orvo-demo")},
      {{"demo", "pics"}, Line(CommandKind::kDemo, "", "pics")},
      {{"render", "--set", "Sustain=80", "in.wav", "--set=Master Bypass=on", "out.flac", "--block", "64",
        "--set", "Level=25.00%", "--load-state", "a.state", "--save-state=b.state", "--module",
        "/m.aaxplugin", "--verbose"},
       renderAll},
      {{"state", "s.bin", "--set", "Dry/Wet=a=b"},
       stateSet},  // the value keeps everything after the first '='
      {{"params", "--load-state", "x.json"}, paramsLoad},
      {{"render", "--", "-in.wav", "-"}, Line(CommandKind::kRender, "-in.wav", "-")},
      {{"validate"}, Line(CommandKind::kValidate)},
      {{"validate", "--seed", "4294967295", "--quick", "--module=m"}, validateQuick},
      {{"snapshot", "pedal.png", "--set", "Level=25", "--load-state", "a.state"}, snapshot},
      {{"edit", "--load-state", "a.state", "--set", "Bypass=on", "--save-state", "b.state"}, edit},
      {{"presets"}, Line(CommandKind::kPresets)},
      {{"render", "in.wav", "out.wav", "--preset", "fat-bass", "--set", "Level=50"}, renderPreset},
  };
  // Each field is compared on its own, so a field added to CommandLine is only covered once an
  // EXPECT for it is added here.
  for (const GoodCase& c : cases) {
    // The trace names the command and the word count, because the word lists are too long to print
    // whole.
    SCOPED_TRACE(c.args[0] + " ... (" + std::to_string(c.args.size()) + " words)");
    const CommandLine got = ParseCommandLine(c.args);
    EXPECT_EQ(got.command, c.expected.command);
    EXPECT_EQ(got.inputPath, c.expected.inputPath);
    EXPECT_EQ(got.outputPath, c.expected.outputPath);
    EXPECT_EQ(got.settings, c.expected.settings);
    EXPECT_EQ(got.blockFrames, c.expected.blockFrames);
    EXPECT_EQ(got.loadStatePath, c.expected.loadStatePath);
    EXPECT_EQ(got.presetName, c.expected.presetName);
    EXPECT_EQ(got.saveStatePath, c.expected.saveStatePath);
    EXPECT_EQ(got.modulePath, c.expected.modulePath);
    EXPECT_EQ(got.verbose, c.expected.verbose);
    EXPECT_EQ(got.quick, c.expected.quick);
    EXPECT_EQ(got.seed, c.expected.seed);
  }
}

// A word list that must be refused, with part of the message it must produce.
struct BadCase {
  std::vector<std::string> args;
  std::string messagePart;  // the bad word, or what would be accepted
};

TEST(CliArgs, RejectsBadCommandLinesNamingTheBadWord) {
  // The rows show the rules: arity errors count the positionals ("got 1") or name the first extra
  // word; --block accepts 1 to 8192 and --seed 0 to 4294967295, refusing signs, trailing letters
  // and empty text; preset names are matched case-sensitively, so "Lead" fails where "lead"
  // passes; --preset cannot be combined with --load-state; and options outside their command are
  // refused by name.
  const BadCase cases[] = {
      {{}, "no command"},
      {{"rendr", "a", "b"},
       "'rendr'; expected one of: describe, params, render, state, demo, validate, snapshot, edit, play, "
       "presets, "
       "help"},
      {{"render", "in.wav"}, "takes the arguments IN OUT, got 1"},
      {{"render", "a", "b", "c"}, "got extra 'c'"},
      {{"describe", "x"}, "takes no arguments, got extra 'x'"},
      {{"demo", "a", "b"}, "got extra 'b'"},
      {{"render", "a", "b", "--frobnicate"}, "unknown option '--frobnicate'"},
      {{"render", "a", "b", "--set"}, "--set needs a value"},
      {{"render", "a", "b", "--set", "Sustain"}, "'Sustain' is not NAME=VALUE"},
      {{"render", "a", "b", "--set", "=5"}, "'=5' is not NAME=VALUE"},
      {{"render", "a", "b", "--block", "0"},
       "'0' is not a frame count; expected a whole number from 1 to 8192"},
      {{"render", "a", "b", "--block", "8193"}, "'8193'"},
      {{"render", "a", "b", "--block", "12x"}, "'12x'"},
      {{"render", "a", "b", "--block", ""}, "'' is not a frame count"},
      {{"render", "a", "b", "--verbose=yes"}, "--verbose takes no value"},
      {{"describe", "--set", "Level=1"}, "--set does not apply to 'describe'"},
      {{"state", "o", "--block", "64"}, "--block does not apply to 'state'"},
      {{"params", "--save-state", "s"}, "--save-state does not apply to 'params'"},
      {{"validate", "--seed", "-1"}, "'-1' is not a seed; expected a whole number from 0 to 4294967295"},
      {{"validate", "--seed", "4294967296"}, "'4294967296' is not a seed"},
      {{"validate", "--seed", "7x"}, "'7x'"},
      {{"play", "--server", "local"}, "--server 'local' is not a server kind; expected dummy"},
      {{"render", "a", "b", "--edit"}, "--edit does not apply to 'render'"},
      {{"render", "a", "b", "--quick"}, "--quick does not apply to 'render'"},
      {{"validate", "x"}, "takes no arguments, got extra 'x'"},
      {{"snapshot"}, "'snapshot' takes the arguments OUT.png, got 0"},
      {{"snapshot", "a.png", "--save-state", "s"}, "--save-state does not apply to 'snapshot'"},
      {{"edit", "x"}, "'edit' takes no arguments, got extra 'x'"},
      {{"edit", "--block", "64"}, "--block does not apply to 'edit'"},
      {{"render", "a", "b", "--preset", "Lead"},
       "--preset 'Lead' is no factory preset; expected one of: default, "},
      {{"state", "o", "--preset", "lead", "--load-state", "s"}, "--preset and --load-state"},
      {{"presets", "x"}, "'presets' takes no arguments"},
      {{"demo", "--preset", "lead"}, "--preset does not apply to 'demo'"},
  };
  // All of these refusals share kExitUsage; only the message part differs from row to row.
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.messagePart);
    ExpectCliError([&] { ParseCommandLine(c.args); }, kExitUsage, c.messagePart);
  }
}

// Checks only that each word appears somewhere in the help, not its layout; "1 to 8192" ties the
// help text to the --block range enforced above.
TEST(CliArgs, UsageTextNamesEveryCommandAndOption) {
  const std::string usage = UsageText();
  for (const char* word :
       {"describe", "params", "render IN OUT", "state OUT", "demo [DIR]", "snapshot OUT.png", "edit",
        "--set NAME=VALUE", "--block FRAMES", "1 to 8192", "--load-state FILE", "--save-state FILE",
        "--module PATH", "--verbose", "validate", "--quick", "--seed N", "presets", "--preset NAME"}) {
    // Streaming the word on failure shows which entry the help is missing.
    EXPECT_NE(usage.find(word), std::string::npos) << word;
  }
}

}  // namespace
}  // namespace orvo_cli
