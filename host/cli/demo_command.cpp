// demo: a synthesised guitar phrase through the effect at its default settings, written as dry and wet
// files and a picture comparing them.

#include <cstdio>
#include <filesystem>

#include "host/cli/cli_error.h"
#include "host/cli/commands.h"
#include "host/cli/demo_synth.h"
#include "host/cli/progress_bar.h"
#include "host/cli/signal_stats.h"
#include "host/cli/staged_output.h"
#include "host/cli/waveform_plot.h"

namespace orvo_cli {

namespace {

constexpr int kDemoBlockFrames = 512;

std::string LevelLine(const char* label, const std::string& path, const AudioData& audio) {
  const SignalLevels levels = MeasureLevels(audio);
  return std::string(label) + path + "  (peak " + FormatDbfs(levels.peak) + ", RMS " +
         FormatDbfs(levels.rms) + ")\n";
}

}  // namespace

void RunDemo(const CommandLine& line, const CliEnvironment& env, std::ostream& out, std::ostream& err) {
  namespace fs = std::filesystem;
  const fs::path dir(line.outputPath);
  std::error_code made;
  fs::create_directories(dir, made);
  std::error_code checked;
  if (!fs::is_directory(dir, checked)) {
    // The reason the folder could not be made, not that of the check after it (which says only "missing").
    throw ProcessingError("cannot make the demo folder '" + line.outputPath + "'" +
                          (made ? ": " + made.message() : ": a file of that name exists"));
  }
  const auto module = OpenModule(line, env);
  const AudioData dry = SynthesiseGuitarPhrase();
  const auto effect = CreateEffect(*module, dry.channels, dry.sampleRate);
  ProgressBar progress(err, env.stderrIsTerminal, dry.Frames(), dry.Seconds());
  const AudioData wet = RenderThrough(*effect, dry, kDemoBlockFrames, progress);

  const std::string dryPath = (dir / "demo-dry.wav").string();
  const std::string wetPath = (dir / "demo-wet.wav").string();
  const std::string plotPath = (dir / "demo.png").string();
  // All three are staged before any is moved into place, so a failure leaves none of them behind.
  StagedOutput dryOutput(dryPath);
  StagedOutput wetOutput(wetPath);
  StagedOutput plotOutput(plotPath);
  WriteAudioFile(dryOutput, dry);
  WriteAudioFile(wetOutput, wet);
  char subtitle[160];
  std::snprintf(
      subtitle, sizeof subtitle,
      "Karplus-Strong phrase, mono %d Hz, default settings; the shaded band is what the sustain adds",
      dry.sampleRate);
  PlotDryWet(plotOutput, dry, wet, {"TarvikOrvo: a plucked guitar phrase, dry and wet", subtitle});
  dryOutput.Commit();
  wetOutput.Commit();
  plotOutput.Commit();

  out << "demo written to " << line.outputPath << "/\n";
  out << LevelLine("  dry   ", dryPath, dry);
  out << LevelLine("  wet   ", wetPath, wet);
  out << "  plot  " << plotPath << "\n";
}

}  // namespace orvo_cli
