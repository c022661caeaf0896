#include "host/cli/effect_session.h"

#include <algorithm>
#include <filesystem>

#include "host/cli/cli_error.h"
#include "host/cli/progress_bar.h"

namespace OrvoCli {

std::string ModulePath(const CommandLine& line, const CliEnvironment& env) {
  if (!line.modulePath.empty()) return line.modulePath;
  return (std::filesystem::path(env.executableDir) / kModuleFileName).string();
}

std::unique_ptr<orvo_host::Module> OpenModule(const CommandLine& line, const CliEnvironment& env) {
  const std::string path = ModulePath(line, env);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    throw ProcessingError("cannot load module '" + path + "': no such file (give one with --module PATH)");
  }
  try {
    return orvo_host::Module::Open(path, line.verbose);
  } catch (const orvo_host::HostError& e) {
    throw ProcessingError(e.what());
  }
}

std::unique_ptr<orvo_host::EffectInstance> CreateEffect(orvo_host::Module& module, int channels,
                                                        double sampleRate) {
  try {
    return module.CreateInstance(channels == 1 ? orvo_host::Layout::Mono : orvo_host::Layout::Stereo,
                                 sampleRate);
  } catch (const orvo_host::HostError& e) {
    throw ProcessingError(e.what());
  }
}

std::string ApplySettings(orvo_host::EffectInstance& effect, const CommandLine& line) {
  std::string account;
  if (!line.loadStatePath.empty()) {
    const StateFile state = ReadStateFile(line.loadStatePath);
    try {
      effect.LoadState(state.chunk);
    } catch (const orvo_host::HostError& e) {
      throw ProcessingError("cannot load state '" + line.loadStatePath + "': " + e.what());
    }
    account = "loaded " + line.loadStatePath + " (" + DescribeStateForm(state.form) + ")";
  }
  for (const ParamSetting& setting : line.settings) {
    try {
      effect.SetParameter(setting.name, setting.value);
    } catch (const orvo_host::HostError& e) {
      throw UsageError("--set " + setting.name + "=" + setting.value + ": " + e.what());
    }
    account += (account.empty() ? "set " : "; set ") + setting.name + "=" + setting.value;
  }
  return account;
}

std::vector<uint8_t> SavedState(orvo_host::EffectInstance& effect) {
  try {
    return effect.SaveState();
  } catch (const orvo_host::HostError& e) {
    throw ProcessingError(std::string("cannot save the state: ") + e.what());
  }
}

AudioData RenderThrough(orvo_host::EffectInstance& effect, const AudioData& input, int blockFrames,
                        ProgressBar& progress) {
  const int channels = input.channels;
  const int64_t frames = input.Frames();
  // The effect takes one buffer per channel: split the interleaved file once, render, join again.
  std::vector<std::vector<float>> in(channels, std::vector<float>(frames));
  std::vector<std::vector<float>> out(channels, std::vector<float>(frames));
  for (int64_t i = 0; i < frames; ++i) {
    for (int c = 0; c < channels; ++c) in[c][i] = input.samples[i * channels + c];
  }
  std::vector<const float*> inPointers(channels);
  std::vector<float*> outPointers(channels);
  for (int64_t done = 0; done < frames; done += blockFrames) {
    const int32_t block = static_cast<int32_t>(std::min<int64_t>(blockFrames, frames - done));
    for (int c = 0; c < channels; ++c) {
      inPointers[c] = in[c].data() + done;
      outPointers[c] = out[c].data() + done;
    }
    effect.Render(inPointers.data(), outPointers.data(), block);
    progress.Update(done + block);
  }
  progress.Finish();

  AudioData output;
  output.channels = channels;
  output.sampleRate = input.sampleRate;
  output.samples.resize(input.samples.size());
  for (int64_t i = 0; i < frames; ++i) {
    for (int c = 0; c < channels; ++c) output.samples[i * channels + c] = out[c][i];
  }
  return output;
}

}  // namespace OrvoCli
