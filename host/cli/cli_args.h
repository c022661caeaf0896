// The orvo-host command line: what a call asks for, and the parser that reads it. The usage text lives
// beside the parser (cli_args.cpp) so that the two cannot drift apart.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/orvo_host.h"

namespace orvo_cli {

enum class CommandKind {
  kHelp,
  kDescribe,
  kParams,
  kRender,
  kState,
  kDemo,
  kValidate,
  kSnapshot,
  kEdit,
  kPlay,
  kPresets
};

// One --set NAME=VALUE, kept as text: the host parameter's display decides what the value means.
struct ParamSetting {
  std::string name;
  std::string value;
  bool operator==(const ParamSetting&) const = default;
};

struct CommandLine {
  CommandKind command = CommandKind::kHelp;
  std::string inputPath;   // render: IN
  std::string outputPath;  // render: OUT; state: OUT; demo: DIR; snapshot: OUT.png
  std::vector<ParamSetting> settings;
  int blockFrames = 512;
  std::string loadStatePath;
  std::string presetName;  // --preset: a factory preset's name, applied where a loaded state would be
  std::string saveStatePath;
  std::string modulePath;  // empty: the module next to the executable
  bool verbose = false;
  bool quick = false;  // validate: the short run
  uint32_t seed = 1;   // validate: seed of every random input
  // play: the JACK client's wiring and the editor beside it.
  bool mono = false;
  bool noConnect = false;
  std::vector<std::string> inPorts, outPorts;  // empty: the first physical ports
  bool edit = false;
  bool dummyServer = false;  // --server dummy: a private server without a sound card
};

// One --block is one render call of the effect, so it is no longer than the host hands the module at once.
constexpr int kMaxBlockFrames = orvo_host::EffectInstance::kMaxBlockFrames;
constexpr const char* kDefaultDemoDir = "orvo-demo";

// Reads the arguments after the program name; throws a usage CliError naming the bad word and what
// would be accepted.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

// The full usage text, as `orvo-host --help` prints it.
const char* UsageText();

}  // namespace orvo_cli
