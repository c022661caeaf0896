// Loads arbitrary chunk data through the substitute host into the built module, as a workstation recalls a
// project, then renders a block. The load must answer success (a chunk that does not restore is not
// reported to the host), leave every host parameter at a position within 0..1 with a readable display,
// and the block must come out finite.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "host/orvo_host.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::unique_ptr<orvo_host::Module> module = orvo_host::Module::Open(ORVO_MODULE_PATH);
  static std::unique_ptr<orvo_host::EffectInstance> effect =
      module->CreateInstance(orvo_host::Layout::Stereo, 44100);
  if (size > (1u << 20)) return 0;
  try {
    effect->LoadState(std::vector<uint8_t>(data, data + size));
  } catch (const orvo_host::HostError&) {
    std::abort();
  }
  for (const orvo_host::ParameterInfo& p : effect->Parameters()) {
    if (!(p.position >= 0.0 && p.position <= 1.0) || p.valueText.find("nan") != std::string::npos)
      std::abort();
  }
  float left[64], right[64];
  for (int i = 0; i < 64; ++i) left[i] = right[i] = 0.25f * std::sin(0.1f * i);
  const float* in[2] = {left, right};
  float* out[2] = {left, right};
  effect->RenderBlock(in, out, 64);
  for (int i = 0; i < 64; ++i)
    if (!std::isfinite(left[i]) || !std::isfinite(right[i])) std::abort();
  return 0;
}
