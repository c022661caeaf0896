/*
 * Turns the argument words of orvo-host into a CommandLine. The first word is looked up in
 * kCommands, which also bounds how many operands it takes. Each later word is an operand, an
 * option from kOptions or the end-of-options marker. An option is accepted only for the commands
 * its entry lists, and ApplyOption parses and checks it at once, so the first bad word throws a
 * UsageError. After the scan come the checks that need every word seen (--preset against
 * --load-state, then the operand count), and the operands are stored as paths.
 */
#include "host/cli/cli_args.h"

#include <charconv>
#include <optional>

#include "host/cli/cli_error.h"
#include "plugin/factory_presets.h"

namespace orvo_cli {

namespace {

// The help text is written by hand, not built from kCommands and kOptions, so a command or option
// added to a table has to be added here as well.
const char kUsage[] =
    "usage: orvo-host COMMAND [ARGUMENTS] [OPTIONS]\n"
    "\n"
    "commands:\n"
    "  describe                 the description the module gives: effect identifier, names,\n"
    "                           components, stems and properties\n"
    "  params                   the nine host parameters: index, identifier, name, value, default, steps\n"
    "  render IN OUT            process an audio file (WAV, AIFF or FLAC; mono or stereo;\n"
    "                           22050 to 192000 Hz) through the effect; OUT keeps channels and rate,\n"
    "                           .wav as 32-bit float (RF64 past 4 GB), .aif, .aiff and .flac as\n"
    "                           24-bit\n"
    "  state OUT                write the state chunk's data for the given settings\n"
    "  demo [DIR]               synthesise a guitar phrase, render it and plot dry against wet\n"
    "                           (default DIR ./orvo-demo)\n"
    "  validate                 drive the module as a strict plug-in validator does (layouts, rates,\n"
    "                           block sizes, hostile input, automation, state, allocations, threads);\n"
    "                           one line per check, totals at the end; status 0 only when all pass\n"
    "  snapshot OUT.png         draw the effect's editor (410 x 460) into a PNG, without a display;\n"
    "                           the same arguments always give the same bytes\n"
    "  edit                     open the editor in a window on the X display ($DISPLAY) and print\n"
    "                           each parameter change as you turn a knob or click; close the window\n"
    "                           or press Ctrl-C to finish\n"
    "  play                     play live through the effect as the JACK client TarvikOrvo, with a\n"
    "                           status line on a terminal; lines NAME=VALUE on standard input set\n"
    "                           parameters as it plays; Ctrl-C to finish\n"
    "  presets                  the factory presets: name and label\n"
    "  help                     this text\n"
    "\n"
    "options:\n"
    "  --set NAME=VALUE         (params, render, state, snapshot, edit; repeatable) set a host\n"
    "                           parameter, NAME as the host shows it (\"Sustain\", \"Master Bypass\"),\n"
    "                           VALUE as its display reads it (\"25\", \"25.00%\", \"on\", \"off\")\n"
    "  --block FRAMES           (render) frames per render call, 1 to 8192 (default 512)\n"
    "  --load-state FILE        (params, render, state, snapshot, edit) state data written by\n"
    "                           --save-state or `state`, or a bare JSON state document; applied\n"
    "                           before every --set\n"
    "  --preset NAME            (params, render, state, snapshot, edit, play) a factory preset (see\n"
    "                           `presets`), applied before every --set; not with --load-state\n"
    "  --save-state FILE        (render, edit) the state chunk's data after rendering, or when the\n"
    "                           editor closes\n"
    "  --mono                   (play) one input, the mono component (default: two inputs)\n"
    "  --in PORT, --out PORT    (play; repeatable) connect these JACK ports to the inputs, the\n"
    "                           outputs to these (default: the first physical ports)\n"
    "  --no-connect             (play) connect nothing; wire it up yourself\n"
    "  --edit                   (play) open the editor in a window beside it\n"
    "  --server dummy           (play) start a private JACK server with the dummy backend\n"
    "                           (48000 Hz, 256 frames) to try it without a sound card\n"
    "  --module PATH            the module to load (default: TarvikOrvo.aaxplugin next to orvo-host)\n"
    "  --verbose                let the module's own diagnostic lines through\n"
    "  --quick                  (validate) the short run, a few seconds\n"
    "  --seed N                 (validate) seed of every random input, 0 to 4294967295 (default 1)\n"
    "  -h, --help               this text\n"
    "\n"
    "exit status: 0 success, 1 usage error, 2 processing error\n";

// minOperands and maxOperands bound the positional words after the command; operands is the form
// shown in the message when the count is wrong.
struct CommandWord {
  const char* word;
  CommandKind kind;
  int minOperands;
  int maxOperands;
  const char* operands;
};

// Searched by word in FindCommand and by kind in CommandName; each word and each kind appears
// once, so the first match is the only one.
const CommandWord kCommands[] = {
    {"describe", CommandKind::kDescribe, 0, 0, ""},   {"params", CommandKind::kParams, 0, 0, ""},
    {"render", CommandKind::kRender, 2, 2, "IN OUT"}, {"state", CommandKind::kState, 1, 1, "OUT"},
    {"demo", CommandKind::kDemo, 0, 1, "[DIR]"},      {"help", CommandKind::kHelp, 0, 0, ""},
    {"validate", CommandKind::kValidate, 0, 0, ""},   {"snapshot", CommandKind::kSnapshot, 1, 1, "OUT.png"},
    {"edit", CommandKind::kEdit, 0, 0, ""},           {"play", CommandKind::kPlay, 0, 0, ""},
    {"presets", CommandKind::kPresets, 0, 0, ""},
};

enum OptionId {
  kOptSet,
  kOptBlock,
  kOptLoadState,
  kOptSaveState,
  kOptModule,
  kOptVerbose,
  kOptQuick,
  kOptSeed,
  kOptMono,
  kOptIn,
  kOptOut,
  kOptNoConnect,
  kOptEdit,
  kOptServer,
  kOptPreset
};

// takesValue decides whether the following word is consumed as the option's value; commands is the
// list Applies checks against.
struct OptionWord {
  const char* name;
  OptionId id;
  bool takesValue;
  std::vector<CommandKind> commands;  // the commands it applies to
};

// An option is refused with any command its entry does not list: --verbose, for example, with
// validate and play.
const OptionWord kOptions[] = {
    {"--set",
     kOptSet,
     true,
     {CommandKind::kParams, CommandKind::kRender, CommandKind::kState, CommandKind::kSnapshot,
      CommandKind::kEdit, CommandKind::kPlay}},
    {"--block", kOptBlock, true, {CommandKind::kRender}},
    {"--load-state",
     kOptLoadState,
     true,
     {CommandKind::kParams, CommandKind::kRender, CommandKind::kState, CommandKind::kSnapshot,
      CommandKind::kEdit, CommandKind::kPlay}},
    {"--save-state", kOptSaveState, true, {CommandKind::kRender, CommandKind::kEdit, CommandKind::kPlay}},
    {"--module",
     kOptModule,
     true,
     {CommandKind::kDescribe, CommandKind::kParams, CommandKind::kRender, CommandKind::kState,
      CommandKind::kDemo, CommandKind::kValidate, CommandKind::kSnapshot, CommandKind::kEdit,
      CommandKind::kPlay}},
    {"--verbose",
     kOptVerbose,
     false,
     {CommandKind::kDescribe, CommandKind::kParams, CommandKind::kRender, CommandKind::kState,
      CommandKind::kDemo, CommandKind::kSnapshot, CommandKind::kEdit}},
    {"--quick", kOptQuick, false, {CommandKind::kValidate}},
    {"--seed", kOptSeed, true, {CommandKind::kValidate}},
    {"--mono", kOptMono, false, {CommandKind::kPlay}},
    {"--in", kOptIn, true, {CommandKind::kPlay}},
    {"--out", kOptOut, true, {CommandKind::kPlay}},
    {"--no-connect", kOptNoConnect, false, {CommandKind::kPlay}},
    {"--edit", kOptEdit, false, {CommandKind::kPlay}},
    {"--server", kOptServer, true, {CommandKind::kPlay}},
    {"--preset",
     kOptPreset,
     true,
     {CommandKind::kParams, CommandKind::kRender, CommandKind::kState, CommandKind::kSnapshot,
      CommandKind::kEdit}},
};

// Whole-word, case-sensitive match with no abbreviations, so 'rend' is an unknown command.
const CommandWord& FindCommand(const std::string& word) {
  for (const CommandWord& c : kCommands) {
    if (word == c.word) return c;
  }
  throw UsageError("unknown command '" + word +
                   "'; expected one of: describe, params, render, state, demo, validate, snapshot, edit, "
                   "play, presets, help");
}

// Receives only the part before any '=', so '--block=64' is found as --block.
const OptionWord& FindOption(const std::string& name) {
  for (const OptionWord& o : kOptions) {
    if (name == o.name) return o;
  }
  throw UsageError("unknown option '" + name +
                   "'; expected --set, --block, --load-state, --preset, --save-state, --module, --verbose, "
                   "--quick, --seed, --mono, --in, --out, --no-connect, --edit or --server");
}

bool Applies(const OptionWord& option, CommandKind command) {
  for (CommandKind k : option.commands) {
    if (k == command) return true;
  }
  return false;
}

// Splits at the first '=', so the value may itself contain '=': 'A=b=c' gives name 'A' and value
// 'b=c'. An empty name is refused but an empty value ('Sustain=') passes; neither is checked
// against the parameters here.
ParamSetting ParseSetting(const std::string& text) {
  const size_t eq = text.find('=');
  if (eq == std::string::npos || eq == 0) {
    throw UsageError("--set '" + text + "' is not NAME=VALUE (for example --set Sustain=80)");
  }
  return {text.substr(0, eq), text.substr(eq + 1)};
}

// from_chars must consume the whole text: '512' passes, while '+512', ' 512' and '12ms' fail, as
// do '0' and values above kMaxBlockFrames; a number too large for int fails through ec.
int ParseBlockFrames(const std::string& text) {
  int frames = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, frames);
  if (text.empty() || ec != std::errc() || ptr != end || frames < 1 || frames > kMaxBlockFrames) {
    throw UsageError("--block '" + text + "' is not a frame count; expected a whole number from 1 to " +
                     std::to_string(kMaxBlockFrames));
  }
  return frames;
}

// Every uint32_t is a seed; from_chars for an unsigned type rejects a minus sign, so '-1' fails
// rather than wrapping, and '4294967296' fails as out of range.
uint32_t ParseSeed(const std::string& text) {
  uint32_t seed = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, seed);
  if (text.empty() || ec != std::errc() || ptr != end) {
    throw UsageError("--seed '" + text + "' is not a seed; expected a whole number from 0 to 4294967295");
  }
  return seed;
}

// A path option names one file: an empty one would be taken as "not given", a second one would silently
// replace the first.
void SetPathOnce(std::string& path, const OptionWord& option, const std::string& value) {
  // An empty value, as from '--module=', reaches here as an empty string and is refused.
  if (value.empty()) throw UsageError(std::string("option ") + option.name + " needs a file name, got ''");
  if (!path.empty()) {
    throw UsageError(std::string("option ") + option.name + " is given twice ('" + path + "' and '" + value +
                     "'); give it once");
  }
  path = value;
}

// Flags only set true and may repeat; --set, --in and --out append in the order given; a repeated
// --block, --seed or --preset keeps the last value, while a path option given twice throws.
void ApplyOption(CommandLine& line, const OptionWord& option, const std::string& value) {
  switch (option.id) {
    case kOptSet:
      line.settings.push_back(ParseSetting(value));
      break;
    case kOptBlock:
      line.blockFrames = ParseBlockFrames(value);
      break;
    case kOptLoadState:
      SetPathOnce(line.loadStatePath, option, value);
      break;
    case kOptSaveState:
      SetPathOnce(line.saveStatePath, option, value);
      break;
    case kOptModule:
      SetPathOnce(line.modulePath, option, value);
      break;
    case kOptVerbose:
      line.verbose = true;
      break;
    case kOptQuick:
      line.quick = true;
      break;
    case kOptSeed:
      line.seed = ParseSeed(value);
      break;
    case kOptMono:
      line.mono = true;
      break;
    case kOptIn:
      line.inPorts.push_back(value);
      break;
    case kOptOut:
      line.outPorts.push_back(value);
      break;
    case kOptNoConnect:
      line.noConnect = true;
      break;
    case kOptEdit:
      line.edit = true;
      break;
    case kOptServer:
      // The word is matched exactly; dummy is the only server kind accepted.
      if (value != "dummy") throw UsageError("--server '" + value + "' is not a server kind; expected dummy");
      line.dummyServer = true;
      break;
    case kOptPreset:
      // The name is checked against the factory list now, and the message lists every preset name,
      // comma-separated.
      if (factory_presets::Find(value) == nullptr) {
        std::string names;
        for (const factory_presets::Preset& p : factory_presets::kPresets)
          names += (names.empty() ? "" : ", ") + std::string(p.name);
        throw UsageError("--preset '" + value + "' is no factory preset; expected one of: " + names);
      }
      line.presetName = value;
      break;
  }
}

// Reverse lookup used in messages; gives an empty string for a kind not in kCommands.
const char* CommandName(CommandKind kind) {
  for (const CommandWord& c : kCommands) {
    if (c.kind == kind) return c.word;
  }
  return "";
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  if (args.empty()) throw UsageError("no command given; try 'orvo-host --help'");
  // Any word equal to -h or --help yields help, even as an operand, after '--' or as another
  // option's value, and before the command is looked up, so 'orvo-host bogus --help' prints help
  // rather than an error.
  for (const std::string& a : args) {
    if (a == "-h" || a == "--help") return line;  // kHelp, whatever else was given
  }

  const CommandWord& command = FindCommand(args[0]);
  line.command = command.kind;
  std::vector<std::string> operands;
  bool optionsEnded = false;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    // A lone '-' and every word after '--' are operands; any other word starting with '-' is taken
    // as an option, so an operand such as '-5' is rejected as an unknown option.
    if (optionsEnded || a.size() < 2 || a[0] != '-') {
      operands.push_back(a);
      continue;
    }
    if (a == "--") {
      optionsEnded = true;
      continue;
    }
    // Both "--opt VALUE" and "--opt=VALUE" are read.
    const size_t eq = a.find('=');
    // With no '=', eq is npos and the whole word becomes the name.
    const std::string name = a.substr(0, eq);
    const OptionWord& option = FindOption(name);
    // Checked before the value is read, so an option given to the wrong command is reported even
    // when its value is missing or bad.
    if (!Applies(option, line.command)) {
      throw UsageError("option " + name + " does not apply to '" + CommandName(line.command) + "'");
    }
    std::optional<std::string> value;
    if (eq != std::string::npos) {
      // '--verbose=1' is refused here; '--block=' passes with an empty value, which the number,
      // path and --set parsers then reject.
      if (!option.takesValue) throw UsageError("option " + name + " takes no value, got '" + a + "'");
      value = a.substr(eq + 1);
    } else if (option.takesValue) {
      // The next word is taken whatever it looks like: in '--block --verbose', '--verbose' becomes
      // the block value and fails there.
      if (i + 1 >= args.size()) throw UsageError("option " + name + " needs a value");
      value = args[++i];
    }
    // Flags receive an empty string, which ApplyOption does not read for them.
    ApplyOption(line, option, value.value_or(""));
  }

  // Checked after the scan, so the order of the two options makes no difference.
  if (!line.presetName.empty() && !line.loadStatePath.empty())
    throw UsageError("--preset and --load-state both give the whole state; use one of them");
  const int count = static_cast<int>(operands.size());
  // 'render a.wav' gives "'render' takes the arguments IN OUT, got 1"; a third operand gives ",
  // got extra 'x'", naming the first word past maxOperands.
  if (count < command.minOperands || count > command.maxOperands) {
    std::string message = std::string("'") + command.word + "' takes ";
    message += command.maxOperands == 0 ? std::string("no arguments")
                                        : std::string("the arguments ") + command.operands;
    message += count > command.maxOperands ? ", got extra '" + operands[command.maxOperands] + "'"
                                           : ", got " + std::to_string(count);
    throw UsageError(message);
  }
  // The count check above guarantees that the indices used here exist; commands whose maximum is 0
  // store no operands.
  if (line.command == CommandKind::kRender) {
    line.inputPath = operands[0];
    line.outputPath = operands[1];
  } else if (line.command == CommandKind::kState || line.command == CommandKind::kSnapshot) {
    line.outputPath = operands[0];
  } else if (line.command == CommandKind::kDemo) {
    // Without a directory operand, demo writes into kDefaultDemoDir.
    line.outputPath = count == 1 ? operands[0] : kDefaultDemoDir;
  }
  return line;
}

const char* UsageText() { return kUsage; }

}  // namespace orvo_cli
