// render: an audio file through the effect, with the summary of levels and speed.

#include <chrono>
#include <cstdio>

#include "host/cli/cli_error.h"
#include "host/cli/commands.h"
#include "host/cli/progress_bar.h"
#include "host/cli/signal_stats.h"
#include "host/cli/staged_output.h"

namespace OrvoCli {

namespace {

std::string LevelsText(const SignalLevels& levels) {
  return "peak " + FormatDbfs(levels.peak) + ", RMS " + FormatDbfs(levels.rms);
}

std::string LayoutText(const AudioData& audio) {
  char text[96];
  std::snprintf(text, sizeof text, "%s, %d Hz, %.3f s", audio.channels == 1 ? "mono" : "stereo",
                audio.sampleRate, audio.Seconds());
  return text;
}

}  // namespace

void RunRender(const CommandLine& line, const CliEnvironment& env, std::ostream& out, std::ostream& err) {
  OutputFormatFor(line.outputPath);  // a bad extension is found before any work
  const AudioData input = ReadAudioFile(line.inputPath);
  const auto module = OpenModule(line, env);
  const auto effect = CreateEffect(*module, input.channels, input.sampleRate);
  const std::string applied = ApplySettings(*effect, line);

  // Both outputs are staged before rendering, so an unwritable path fails fast, and committed together.
  StagedOutput audioOutput(line.outputPath);
  std::unique_ptr<StagedOutput> stateOutput;
  if (!line.saveStatePath.empty()) stateOutput = std::make_unique<StagedOutput>(line.saveStatePath);

  ProgressBar progress(err, env.stderrIsTerminal, input.Frames(), input.Seconds());
  const auto start = std::chrono::steady_clock::now();
  const AudioData output = RenderThrough(*effect, input, line.blockFrames, progress);
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  std::vector<uint8_t> state;
  if (stateOutput) {
    state = SavedState(*effect);
    stateOutput->WriteBytes(std::string_view(reinterpret_cast<const char*>(state.data()), state.size()));
  }
  WriteAudioFile(audioOutput, output);
  if (stateOutput) stateOutput->Commit();

  const SignalLevels outLevels = MeasureLevels(output);
  const bool clipped = outLevels.peak > 1.0 && !IsFloatFormat(OutputFormatFor(line.outputPath));
  out << "in   " << line.inputPath << ": " << LayoutText(input) << ", " << LevelsText(MeasureLevels(input))
      << "\n";
  out << "out  " << line.outputPath << ": " << LevelsText(outLevels)
      << (clipped ? " (clipped at full scale in the file)" : "") << "\n";
  if (!applied.empty()) out << "settings: " << applied << "\n";
  char speed[160];
  std::snprintf(speed, sizeof speed, "rendered %lld frames in blocks of %d in %.3f s (%.1fx real time)",
                static_cast<long long>(input.Frames()), line.blockFrames, elapsed,
                elapsed > 0.0 ? input.Seconds() / elapsed : 0.0);
  out << speed << "\n";
  if (stateOutput) out << "saved " << state.size() << " bytes of state to " << line.saveStatePath << "\n";
}

}  // namespace OrvoCli
