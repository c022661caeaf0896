// Parameter and state checks: random automation on every host parameter in 32-frame sub-blocks, hostile
// positions (NaN, infinities, beyond 0..1) sent straight to the update query and ending where the effect
// runs, state round trips between instances, and chunk data that is empty, truncated, random or oversized.
#include <cmath>
#include <cstdio>

#include "aax/aax_interfaces.h"
#include "host/cli/state_file.h"
#include "host/cli/validate.h"

namespace orvo_cli {
namespace {

using orvo_host::Layout;
using orvo_host::ParameterInfo;

constexpr int kParamCount = 8;  // the effect's own parameters; the host adds the master bypass

// Every position within 0..1 and every display text free of "nan" and "inf".
bool ParametersSane(const orvo_host::EffectInstance& effect, std::string* problem) {
  for (const ParameterInfo& p : effect.Parameters()) {
    const bool textBad =
        p.valueText.find("nan") != std::string::npos || p.valueText.find("inf") != std::string::npos;
    if (!(p.position >= 0.0 && p.position <= 1.0) || textBad) {
      *problem = p.name + " at position " + std::to_string(p.position) + " shows '" + p.valueText + "'";
      return false;
    }
  }
  return true;
}

void RandomPositions(orvo_host::EffectInstance& effect, std::mt19937& rng) {
  std::uniform_real_distribution<double> position(0.0, 1.0);
  for (const ParameterInfo& p : effect.Parameters()) effect.SetPosition(p.id, position(rng));
}

SampleCounts RenderNoise(orvo_host::EffectInstance& effect, int64_t frames, std::mt19937& rng) {
  std::uniform_real_distribution<float> uniform(-0.5f, 0.5f);
  std::vector<std::vector<float>> input(static_cast<size_t>(effect.InputChannels()),
                                        std::vector<float>(static_cast<size_t>(frames)));
  for (auto& channel : input)
    for (float& x : channel) x = uniform(rng);
  SampleCounts counts;
  for (const auto& channel : RenderPlanar(effect, input, [] { return 512; }))
    counts.Add(channel.data(), frames);
  return counts;
}

void CheckAutomation(orvo_host::Module& module, Layout layout, const ValidateOptions& options,
                     std::mt19937& rng, ValidationReport& report) {
  auto effect = module.CreateInstance(layout, 44100);
  const std::vector<ParameterInfo> params = effect->Parameters();
  const int subBlocks = options.quick ? 1000 : 20000;
  std::uniform_real_distribution<double> position(0.0, 1.0);
  BlockBuffers buffers(effect->InputChannels(), 32);
  SampleCounts counts;
  int updates = 0;
  for (int block = 0; block < subBlocks; ++block) {
    for (const ParameterInfo& p : params) {
      if (rng() % 4 != 0) continue;
      effect->SetPosition(p.id, position(rng));
      ++updates;
    }
    buffers.Noise(rng);
    buffers.Render(*effect);
    for (const auto& channel : buffers.out) counts.Add(channel.data(), 32);
  }
  std::string problem;
  const bool sane = ParametersSane(*effect, &problem);
  report.Check(counts.Clean() && sane,
               std::string("random automation ") + LayoutName(layout) + ", 32-frame sub-blocks",
               std::to_string(updates) + " updates on " + std::to_string(params.size()) +
                   " parameters over " + std::to_string(subBlocks) + " sub-blocks; " + counts.Describe() +
                   (sane ? "" : "; " + problem));
}

// Each parameter gets every hostile value; the last for each leaves the effect running with everything
// else at its maximum: beyond 1 for all but the two bypasses, below 0 for those. The render after it must
// be clean and must be the effect's, not the input passed through.
void CheckHostilePositions(orvo_host::Module& module, std::mt19937& rng, ValidationReport& report) {
  auto effect = module.CreateInstance(Layout::Stereo, 44100);
  AAX_IEffectParameters& raw = *effect->Interface();
  const double hostile[] = {std::nan(""), -0.5, 1.5, -INFINITY, INFINITY, 1e300, -1e300};
  int sent = 0;
  for (const ParameterInfo& p : effect->Parameters()) {
    for (double v : hostile) {
      raw.UpdatePosition(p.id.c_str(), v, 0);
      ++sent;
    }
    const bool bypass = p.name.find("Bypass") != std::string::npos;
    raw.UpdatePosition(p.id.c_str(), bypass ? -INFINITY : INFINITY, 0);
    ++sent;
  }
  std::string problem;
  bool sane = ParametersSane(*effect, &problem);
  for (const ParameterInfo& p : effect->Parameters()) {
    const bool bypass = p.name.find("Bypass") != std::string::npos;
    if (sane && p.position != (bypass ? 0.0 : 1.0)) {
      sane = false;
      problem = p.name + " ended at position " + std::to_string(p.position);
    }
  }
  std::uniform_real_distribution<float> uniform(-0.5f, 0.5f);
  std::vector<std::vector<float>> input(2, std::vector<float>(4096));
  for (auto& channel : input)
    for (float& x : channel) x = uniform(rng);
  const std::vector<std::vector<float>> output = RenderPlanar(*effect, input, [] { return 512; });
  SampleCounts counts;
  int64_t changed = 0;
  for (size_t c = 0; c < output.size(); ++c) {
    counts.Add(output[c].data(), 4096);
    for (size_t i = 0; i < output[c].size(); ++i) changed += output[c][i] != input[c][i];
  }
  const bool processed = changed > 4096;  // more than half the samples are the effect's own
  report.Check(sane && processed && counts.Clean(), "hostile positions (NaN, infinities, beyond 0..1)",
               std::to_string(sent) + " updates; " +
                   (sane ? "every position within 0..1, the bypasses off and the rest at maximum" : problem) +
                   "; " + std::to_string(changed) + " of 8192 output samples differ from the input; " +
                   counts.Describe());
}

void CheckRoundTrips(orvo_host::Module& module, const ValidateOptions& options, std::mt19937& rng,
                     ValidationReport& report) {
  const int rounds = options.quick ? 20 : 200;
  int identical = 0;
  size_t smallest = SIZE_MAX, largest = 0;
  std::string firstDifference;
  for (int round = 0; round < rounds; ++round) {
    auto a = module.CreateInstance(round % 2 ? Layout::Mono : Layout::Stereo, 44100);
    RandomPositions(*a, rng);
    const std::vector<uint8_t> saved = a->SaveState();
    auto b = module.CreateInstance(Layout::Stereo, 48000);
    b->LoadState(saved);
    const std::vector<uint8_t> again = b->SaveState();
    a->LoadState(saved);
    const std::vector<uint8_t> reloaded = a->SaveState();
    smallest = std::min(smallest, saved.size());
    largest = std::max(largest, saved.size());
    if (again == saved && reloaded == saved) {
      ++identical;
    } else if (firstDifference.empty()) {
      firstDifference = "; first difference: saved " + std::string(saved.begin() + 4, saved.end()) +
                        " restored " +
                        std::string(again.begin() + std::min<size_t>(4, again.size()), again.end());
    }
  }
  report.Check(identical == rounds, "state round trip (random values, save, restore, save)",
               std::to_string(identical) + " of " + std::to_string(rounds) + " identical, chunks of " +
                   std::to_string(smallest) + " to " + std::to_string(largest) + " bytes" + firstDifference);
}

// Loads each chunk into an instance whose values were just randomised. Data that is neither a document nor
// the byte layout must change nothing; any data must leave sane positions and a clean render.
void CheckChunkLoads(orvo_host::Module& module, const std::string& what,
                     const std::vector<std::vector<uint8_t>>& chunks, std::mt19937& rng,
                     ValidationReport& report) {
  auto effect = module.CreateInstance(Layout::Stereo, 44100);
  int ok = 0, damaged = 0;
  std::string problem;
  for (const std::vector<uint8_t>& chunk : chunks) {
    RandomPositions(*effect, rng);
    const std::vector<uint8_t> before = effect->SaveState();
    effect->LoadState(chunk);
    const bool readable = ChunkDocument(chunk).has_value() || HoldsByteLayout(chunk, kParamCount);
    damaged += readable ? 0 : 1;
    std::string why;
    if (!readable && effect->SaveState() != before) {
      why = "a damaged chunk of " + std::to_string(chunk.size()) + " bytes changed the values";
    } else if (!ParametersSane(*effect, &why)) {
    } else if (!RenderNoise(*effect, 512, rng).Clean()) {
      why = "the render after a chunk of " + std::to_string(chunk.size()) + " bytes was not clean";
    }
    if (why.empty()) {
      ++ok;
    } else if (problem.empty()) {
      problem = "; " + why;
    }
  }
  report.Check(ok == static_cast<int>(chunks.size()), "chunk load: " + what,
               std::to_string(ok) + " of " + std::to_string(chunks.size()) + " loads sound (" +
                   std::to_string(damaged) + " damaged, kept every value)" + problem);
}

std::vector<uint8_t> RandomBytes(size_t size, std::mt19937& rng) {
  std::vector<uint8_t> bytes(size);
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(rng());
  return bytes;
}

}  // namespace

void ValidateAutomationAndState(orvo_host::Module& module, const ValidateOptions& options,
                                ValidationReport& report) {
  std::mt19937 rng(options.seed + 1);
  for (Layout layout : {Layout::Mono, Layout::Stereo}) CheckAutomation(module, layout, options, rng, report);
  CheckHostilePositions(module, rng, report);
  CheckRoundTrips(module, options, rng, report);

  auto reference = module.CreateInstance(Layout::Stereo, 44100);
  const std::vector<uint8_t> saved = reference->SaveState();
  CheckChunkLoads(module, "empty data", {{}}, rng, report);

  std::vector<std::vector<uint8_t>> truncated;
  for (size_t cut : {size_t{1}, size_t{3}, size_t{4}, size_t{5}, size_t{100}, size_t{200}, saved.size() - 1})
    truncated.emplace_back(saved.begin(), saved.begin() + static_cast<std::ptrdiff_t>(cut));
  std::vector<uint8_t> lastByte = saved;
  lastByte.back() ^= 0x5A;
  truncated.push_back(lastByte);
  CheckChunkLoads(module, "truncated or altered state", truncated, rng, report);

  std::vector<std::vector<uint8_t>> random;
  const int blobs = options.quick ? 50 : 1000;
  for (int i = 0; i < blobs; ++i) random.push_back(RandomBytes(rng() % 700, rng));
  CheckChunkLoads(module, "random data", random, rng, report);

  std::vector<std::vector<uint8_t>> oversized;
  std::vector<uint8_t> tail = saved;
  const std::vector<uint8_t> extra = RandomBytes(1 << 20, rng);
  tail.insert(tail.end(), extra.begin(), extra.end());
  oversized.push_back(tail);
  oversized.push_back(RandomBytes(1 << 20, rng));
  std::vector<uint8_t> hugeCount = saved;
  hugeCount[0] = hugeCount[1] = hugeCount[2] = 0xFF;
  hugeCount[3] = 0x7F;
  oversized.push_back(hugeCount);
  CheckChunkLoads(module, "oversized data (1 MiB, a count of 2^31 - 1)", oversized, rng, report);
}

}  // namespace orvo_cli
