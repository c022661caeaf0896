// render: an audio file through the effect, streamed a chunk at a time from input to staged output, with
// the summary of levels and speed.

#include <chrono>
#include <cstdio>

#include "host/cli/cli_error.h"
#include "host/cli/commands.h"
#include "host/cli/file_identity.h"
#include "host/cli/progress_bar.h"
#include "host/cli/signal_stats.h"
#include "host/cli/staged_output.h"

namespace orvo_cli {

namespace {

// Joins peak and RMS as dBFS text, and appends the non-finite count only when some samples were
// NaN or infinite, since those were left out of both figures.
std::string LevelsText(const SignalLevels& levels) {
  std::string text = "peak " + FormatDbfs(levels.peak) + ", RMS " + FormatDbfs(levels.rms);
  if (levels.nonFinite > 0) {
    text += " (" + std::to_string(levels.nonFinite) + " samples not finite, left out)";
  }
  return text;
}

// Any channel count other than one is named stereo; the duration is frames over rate, so 96000
// frames at 48000 Hz reads 2.000 s.
std::string LayoutText(int channels, int sampleRate, int64_t frames) {
  char text[96];
  std::snprintf(text, sizeof text, "%s, %d Hz, %.3f s", channels == 1 ? "mono" : "stereo", sampleRate,
                static_cast<double>(frames) / sampleRate);
  return text;
}

}  // namespace

void RunRender(const CommandLine& line, const CliEnvironment& env, std::ostream& out, std::ostream& err) {
  OutputFormatFor(line.outputPath);  // a bad extension is found before any work
  // Runs before the input is opened or any output is staged.
  RefuseSharedFiles({{"IN", line.inputPath, FileRole::kInput},
                     {"--load-state", line.loadStatePath, FileRole::kStateInput},
                     {"OUT", line.outputPath, FileRole::kOutput},
                     {"--save-state", line.saveStatePath, FileRole::kStateOutput}});
  AudioReader input(line.inputPath);
  const auto module = OpenModule(line, env);
  // The effect is created with the input file's channel count and rate, so it renders the file at
  // the file's own rate.
  const auto effect = CreateEffect(*module, input.Channels(), input.SampleRate());
  const std::string applied = ApplySettings(*effect, line);

  // Both outputs are staged before rendering, so an unwritable path fails fast, and committed together;
  // a failure on the way leaves neither behind.
  StagedOutput audioOutput(line.outputPath);
  std::unique_ptr<StagedOutput> stateOutput;
  if (!line.saveStatePath.empty()) stateOutput = std::make_unique<StagedOutput>(line.saveStatePath);
  AudioWriter writer(audioOutput, input.Channels(), input.SampleRate(), input.HeaderFrames());

  const double seconds = static_cast<double>(input.HeaderFrames()) / input.SampleRate();
  ProgressBar progress(err, env.stderrIsTerminal, input.HeaderFrames(), seconds);
  const auto start = std::chrono::steady_clock::now();
  const StreamSummary rendered = RenderStream(*effect, input, writer, line.blockFrames, progress);
  // Closed before the clock is read again, so the speed figure includes finishing the audio file.
  writer.Close();
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  std::vector<uint8_t> state;
  // The state is read only after rendering, so it holds whatever the effect ended at.
  if (stateOutput) {
    state = SavedState(*effect);
    stateOutput->WriteBytes(std::string_view(reinterpret_cast<const char*>(state.data()), state.size()));
  }
  // Audio commits first; if that throws, the uncommitted state output's destructor removes its
  // temporary file.
  audioOutput.Commit();
  if (stateOutput) stateOutput->Commit();

  // Clipping is reported only for non-float formats, which cannot hold values past full scale; a
  // float file keeps a peak over 1.0 as it is.
  const bool clipped = rendered.out.peak > 1.0 && !IsFloatFormat(writer.Format());
  out << "in   " << line.inputPath << ": "
      << LayoutText(input.Channels(), input.SampleRate(), rendered.frames) << ", " << LevelsText(rendered.in)
      << "\n";
  out << "out  " << line.outputPath << ": " << LevelsText(rendered.out)
      << (clipped ? " (clipped at full scale in the file)" : "") << "\n";
  if (writer.IsRf64()) out << "written as RF64: the output passes the 4 GB a plain WAV file can hold\n";
  if (!applied.empty()) out << "settings: " << applied << "\n";
  // The real-time factor is audio seconds over wall seconds: 480000 frames at 48000 Hz rendered in
  // 2 s gives 5.0x. A zero elapsed time prints 0.0x instead of dividing by zero.
  char speed[160];
  std::snprintf(speed, sizeof speed, "rendered %lld frames in blocks of %d in %.3f s (%.1fx real time)",
                static_cast<long long>(rendered.frames), line.blockFrames, elapsed,
                elapsed > 0.0 ? static_cast<double>(rendered.frames) / input.SampleRate() / elapsed : 0.0);
  out << speed << "\n";
  if (stateOutput) out << "saved " << state.size() << " bytes of state to " << line.saveStatePath << "\n";
}

}  // namespace orvo_cli
