#include "host/cli/effect_session.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>

#include "host/cli/cli_error.h"
#include "host/cli/progress_bar.h"

namespace orvo_cli {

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

namespace {

// The length of the decimal number text starts with ("25", "-3.5", "1e2"), 0 when it starts with none.
size_t NumberLength(const std::string& text) {
  size_t i = 0;
  auto digits = [&] {
    const size_t from = i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
    return i > from;
  };
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  bool any = digits();
  if (i < text.size() && text[i] == '.') {
    ++i;
    any = digits() || any;
  }
  if (!any) return 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    const size_t mantissa = i++;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (!digits()) i = mantissa;
  }
  return i;
}

std::string Trimmed(const std::string& text) {
  const size_t begin = text.find_first_not_of(' ');
  if (begin == std::string::npos) return "";
  return text.substr(begin, text.find_last_not_of(' ') - begin + 1);
}

// The display reads a number by its leading digits and drops what follows, so "0x10" would set 0 and
// "25,5" 25. A number is taken only bare or followed by the unit the parameter's own display shows.
void CheckNumberText(orvo_host::EffectInstance& effect, const ParamSetting& setting) {
  const std::string value = Trimmed(setting.value);
  const size_t length = NumberLength(value);
  if (length == 0) return;  // words ("on", "off") are the display's to judge
  for (const orvo_host::ParameterInfo& p : effect.Parameters()) {
    if (p.name != setting.name && p.id != setting.name &&
        !std::equal(p.name.begin(), p.name.end(), setting.name.begin(), setting.name.end(),
                    [](char a, char b) {
                      return std::tolower(static_cast<unsigned char>(a)) ==
                             std::tolower(static_cast<unsigned char>(b));
                    })) {
      continue;
    }
    const std::string shown = Trimmed(p.valueText);
    const std::string unit = Trimmed(shown.substr(NumberLength(shown)));
    const std::string rest = Trimmed(value.substr(length));
    if (rest.empty() || (!unit.empty() && rest == unit)) return;
    throw UsageError("--set " + setting.name + "=" + setting.value + ": cannot read '" + setting.value +
                     "' for " + p.name + "; expected a plain decimal number" +
                     (unit.empty() ? std::string() : ", optionally followed by '" + unit + "'"));
  }
}

// Why the effect passes over a state document's entry, or empty when it uses it.
std::string SkipReason(const nlohmann::json& entry, const std::vector<std::string>& names) {
  if (!entry.is_object()) return "not an object";
  const auto name = entry.find("name");
  const auto value = entry.find("value");
  if (name == entry.end() || !name->is_string()) return "no name";
  if (std::find(names.begin(), names.end(), name->get<std::string>()) == names.end()) return "unknown name";
  if (value == entry.end() || !value->is_number()) return "value not a number";
  return "";
}

// Checks a state document against the parameter names the effect itself saves: entries it would skip are
// named in the summary, and a document with no usable entry is refused rather than applied as nothing.
std::string CheckDocumentEntries(orvo_host::EffectInstance& effect, const StateFile& state,
                                 const std::string& path) {
  const auto document = ChunkDocument(state.chunk);
  const auto own = ChunkDocument(SavedState(effect));
  if (!document || !own) return "";
  std::vector<std::string> names;
  for (const nlohmann::json& entry : own->value("params", nlohmann::json::array())) {
    names.push_back(entry.value("name", ""));
  }
  int usable = 0;
  std::string skipped;
  const auto params = document->find("params");
  if (params != document->end() && params->is_array()) {
    for (const nlohmann::json& entry : *params) {
      const std::string reason = SkipReason(entry, names);
      if (reason.empty()) {
        ++usable;
        continue;
      }
      const auto name = entry.is_object() ? entry.find("name") : entry.end();
      const std::string label = entry.is_object() && name != entry.end()
                                    ? (name->is_string() ? name->get<std::string>() : name->dump())
                                    : entry.dump();
      skipped += (skipped.empty() ? "" : ", ") + ("'" + label + "' (" + reason + ")");
    }
  }
  if (usable == 0) {
    throw ProcessingError(
        "state file '" + path + "' holds no entry the effect can use" +
        (skipped.empty() ? std::string(": it has no \"params\" list of entries") : ": skipped " + skipped));
  }
  return skipped.empty() ? "" : "; skipped " + skipped;
}

}  // namespace

std::string ApplySettings(orvo_host::EffectInstance& effect, const CommandLine& line) {
  std::string account;
  if (!line.loadStatePath.empty()) {
    const StateFile state = ReadStateFile(line.loadStatePath);
    // The master bypass is the one host parameter that is not the effect's own.
    const int paramCount = static_cast<int>(effect.Parameters().size()) - 1;
    if (state.form == StateForm::kFallback && !HoldsByteLayout(state.chunk, paramCount)) {
      throw ProcessingError("state file '" + line.loadStatePath +
                            "' is damaged: it holds neither a state document nor the byte layout of " +
                            std::to_string(paramCount) + " parameter values");
    }
    const std::string skipped = CheckDocumentEntries(effect, state, line.loadStatePath);
    try {
      effect.LoadState(state.chunk);
    } catch (const orvo_host::HostError& e) {
      throw ProcessingError("cannot load state '" + line.loadStatePath + "': " + e.what());
    }
    account = "loaded " + line.loadStatePath + " (" + DescribeStateForm(state.form) + ")" + skipped;
  }
  if (!line.presetName.empty()) {
    const factory_presets::Preset* preset = factory_presets::Find(line.presetName);
    if (preset == nullptr) throw UsageError("--preset '" + line.presetName + "' is no factory preset");
    try {
      effect.LoadState(WrapDocument(PresetDocument(*preset)));
    } catch (const orvo_host::HostError& e) {
      throw ProcessingError("cannot apply preset '" + line.presetName + "': " + e.what());
    }
    account = "preset " + line.presetName;
  }
  for (const ParamSetting& setting : line.settings) {
    CheckNumberText(effect, setting);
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

namespace {

// About a megabyte of stereo samples per chunk on each side: large enough that file and effect calls
// amortise, small enough to stay in cache.
constexpr int64_t kChunkTargetFrames = 65536;
constexpr int kMaxChannels = 2;  // files and the effect are mono or stereo

using Lanes = float __attribute__((vector_size(16)));  // four floats (GCC and Clang vector extensions)

// Splits interleaved frames into one buffer per channel. Stereo, the common case, moves four frames per
// step; it is most of what a pass-through render costs beyond reading and writing the file.
void SplitChannels(const float* interleaved, int channels, int64_t frames, float* const* planes) {
  int64_t i = 0;
  if (channels == 2) {
    for (; i + 4 <= frames; i += 4) {
      Lanes a, b;
      std::memcpy(&a, interleaved + 2 * i, sizeof a);
      std::memcpy(&b, interleaved + 2 * i + 4, sizeof b);
      const Lanes left = __builtin_shufflevector(a, b, 0, 2, 4, 6);
      const Lanes right = __builtin_shufflevector(a, b, 1, 3, 5, 7);
      std::memcpy(planes[0] + i, &left, sizeof left);
      std::memcpy(planes[1] + i, &right, sizeof right);
    }
  }
  for (; i < frames; ++i) {
    for (int c = 0; c < channels; ++c) planes[c][i] = interleaved[i * channels + c];
  }
}

void JoinChannels(const float* const* planes, int channels, int64_t frames, float* interleaved) {
  int64_t i = 0;
  if (channels == 2) {
    for (; i + 4 <= frames; i += 4) {
      Lanes left, right;
      std::memcpy(&left, planes[0] + i, sizeof left);
      std::memcpy(&right, planes[1] + i, sizeof right);
      const Lanes a = __builtin_shufflevector(left, right, 0, 4, 1, 5);
      const Lanes b = __builtin_shufflevector(left, right, 2, 6, 3, 7);
      std::memcpy(interleaved + 2 * i, &a, sizeof a);
      std::memcpy(interleaved + 2 * i + 4, &b, sizeof b);
    }
  }
  for (; i < frames; ++i) {
    for (int c = 0; c < channels; ++c) interleaved[i * channels + c] = planes[c][i];
  }
}

// Renders interleaved audio a chunk at a time: splits it into one buffer per channel, hands the effect
// consecutive blocks of blockFrames and joins the result again. Every chunk but the last is a whole number
// of blocks, so the effect sees the same blocks however the audio arrives. The standard-output capture
// spans the renderer's life rather than each block.
class BlockRenderer {
 public:
  BlockRenderer(orvo_host::EffectInstance& effect, int channels, int blockFrames)
      : effect(effect),
        run(effect),
        channels(channels),
        blockFrames(blockFrames),
        chunkFrames(std::max<int64_t>(1, kChunkTargetFrames / blockFrames) * blockFrames),
        in(channels, std::vector<float>(chunkFrames)),
        out(channels, std::vector<float>(chunkFrames)) {}

  int64_t ChunkFrames() const { return chunkFrames; }

  // frames <= ChunkFrames(); input and output are interleaved.
  void Process(const float* input, float* output, int64_t frames) {
    float* inPlanes[kMaxChannels];
    float* outPlanes[kMaxChannels];
    for (int c = 0; c < channels; ++c) {
      inPlanes[c] = in[c].data();
      outPlanes[c] = out[c].data();
    }
    SplitChannels(input, channels, frames, inPlanes);
    const float* inPointers[kMaxChannels];
    float* outPointers[kMaxChannels];
    for (int64_t done = 0; done < frames; done += blockFrames) {
      for (int c = 0; c < channels; ++c) {
        inPointers[c] = inPlanes[c] + done;
        outPointers[c] = outPlanes[c] + done;
      }
      effect.Render(inPointers, outPointers,
                    static_cast<int32_t>(std::min<int64_t>(blockFrames, frames - done)));
    }
    JoinChannels(outPlanes, channels, frames, output);
  }

 private:
  orvo_host::EffectInstance& effect;
  orvo_host::EffectInstance::RenderRun run;
  int channels;
  int blockFrames;
  int64_t chunkFrames;
  std::vector<std::vector<float>> in, out;
};

// Reads until the chunk is full or the file ends, so a short read never moves a block boundary.
int64_t ReadChunk(AudioReader& input, float* interleaved, int64_t frames) {
  int64_t filled = 0;
  for (int64_t got = 1; filled < frames && got > 0; filled += got) {
    got = input.Read(interleaved + filled * input.Channels(), frames - filled);
  }
  return filled;
}

}  // namespace

AudioData RenderThrough(orvo_host::EffectInstance& effect, const AudioData& input, int blockFrames,
                        ProgressBar& progress) {
  AudioData output;
  output.channels = input.channels;
  output.sampleRate = input.sampleRate;
  output.samples.resize(input.samples.size());
  {
    BlockRenderer renderer(effect, input.channels, blockFrames);
    const int64_t frames = input.Frames();
    for (int64_t done = 0; done < frames; done += renderer.ChunkFrames()) {
      const int64_t chunk = std::min(renderer.ChunkFrames(), frames - done);
      const size_t at = static_cast<size_t>(done) * input.channels;
      renderer.Process(input.samples.data() + at, output.samples.data() + at, chunk);
      progress.Update(done + chunk);
    }
  }
  progress.Finish();
  return output;
}

StreamSummary RenderStream(orvo_host::EffectInstance& effect, AudioReader& input, AudioWriter& output,
                           int blockFrames, ProgressBar& progress) {
  const int channels = input.Channels();
  StreamSummary summary;
  LevelMeter inMeter, outMeter;
  {
    BlockRenderer renderer(effect, channels, blockFrames);
    std::vector<float> dry(static_cast<size_t>(renderer.ChunkFrames()) * channels);
    std::vector<float> wet(dry.size());
    for (int64_t chunk; (chunk = ReadChunk(input, dry.data(), renderer.ChunkFrames())) > 0;) {
      const size_t samples = static_cast<size_t>(chunk) * channels;
      inMeter.Add(dry.data(), samples);
      renderer.Process(dry.data(), wet.data(), chunk);
      outMeter.Add(wet.data(), samples);
      output.Write(wet.data(), chunk);
      summary.frames += chunk;
      progress.Update(summary.frames);
    }
  }
  progress.Finish();
  input.Finish();
  summary.in = inMeter.Levels();
  summary.out = outMeter.Levels();
  return summary;
}

}  // namespace orvo_cli
