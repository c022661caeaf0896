// What every command that talks to the effect shares: opening the module, creating an instance for an
// audio layout and rate, applying --load-state and --set, and rendering audio through it in blocks, held
// whole in memory or streamed from file to file.
// Host failures become CliErrors: settings the effect refuses are usage errors, everything else a
// processing error.
#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "host/cli/audio_file.h"
#include "host/cli/audio_stream.h"
#include "host/cli/cli_args.h"
#include "host/cli/signal_stats.h"
#include "host/cli/state_file.h"
#include "host/orvo_host.h"

namespace orvo_cli {

class ProgressBar;

// What main knows about the process, so commands can be run in-process by the tests.
struct CliEnvironment {
  std::string executableDir;  // where the default module is looked for
  bool stderrIsTerminal = false;
};

constexpr const char* kModuleFileName = "TarvikOrvo.aaxplugin";
constexpr double kStateRate = 44100.0;  // rate of the instance `params` and `state` create

std::string ModulePath(const CommandLine& line, const CliEnvironment& env);
std::unique_ptr<orvo_host::Module> OpenModule(const CommandLine& line, const CliEnvironment& env);
std::unique_ptr<orvo_host::EffectInstance> CreateEffect(orvo_host::Module& module, int channels,
                                                        double sampleRate);

// Loads the state file when one is given, then applies each --set in order. Returns the summary's
// account of what was applied (empty when nothing was).
std::string ApplySettings(orvo_host::EffectInstance& effect, const CommandLine& line);

// The effect's state chunk data; a processing CliError when the effect cannot give it.
std::vector<uint8_t> SavedState(orvo_host::EffectInstance& effect);

// Processes audio through the effect in blocks of blockFrames; the result has the same layout.
AudioData RenderThrough(orvo_host::EffectInstance& effect, const AudioData& input, int blockFrames,
                        ProgressBar& progress);

struct StreamSummary {
  int64_t frames = 0;
  SignalLevels in;   // measured before the effect
  SignalLevels out;  // the effect's output, before any clipping in the file
};

// The same, a piece at a time from input to output, so memory stays flat for any length. The effect sees
// exactly the blocks RenderThrough would give it. Throws when the input turns out corrupt; the caller
// then discards the output.
StreamSummary RenderStream(orvo_host::EffectInstance& effect, AudioReader& input, AudioWriter& output,
                           int blockFrames, ProgressBar& progress);

}  // namespace orvo_cli
