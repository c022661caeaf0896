// Real-time checks: the allocation counter sees deliberate allocations of each kind; once the first block
// has sized the buffers, the module's render allocates nothing, while a host thread automates every
// parameter but the bypasses (so every block is processed) and saves the state alongside the render thread.
#include <atomic>
#include <thread>

#include "host/cli/alloc_counter.h"
#include "host/cli/validate.h"

namespace orvo_cli {
namespace {

using orvo_host::Layout;

void CheckRenderAlongsideHost(orvo_host::Module& module, Layout layout, const ValidateOptions& options,
                              ValidationReport& report) {
  auto effect = module.CreateInstance(layout, 48000);
  // Every parameter but the two bypasses, so that each block runs the effect's own render path.
  std::vector<orvo_host::ParameterInfo> params;
  for (const orvo_host::ParameterInfo& p : effect->Parameters())
    if (p.name.find("Bypass") == std::string::npos) params.push_back(p);
  const int blocks = options.quick ? 200 : 4000;
  std::mt19937 rng(options.seed + 2);
  BlockBuffers buffers(effect->InputChannels(), 512);
  buffers.Noise(rng);
  buffers.Render(*effect);  // sizes the module's buffers

  std::atomic<bool> rendering{true};
  std::atomic<int> updates{0}, saves{0};
  std::thread host([&] {
    std::mt19937 hostRng(options.seed + 3);
    std::uniform_real_distribution<double> position(0.0, 1.0);
    while (rendering.load()) {
      const orvo_host::ParameterInfo& p = params[hostRng() % params.size()];
      effect->SetPosition(p.id, position(hostRng));
      ++updates;
      if (hostRng() % 16 == 0) {
        effect->SaveState();
        ++saves;
      }
      std::this_thread::yield();
    }
  });

  const int64_t before = ModuleRenderAllocations();
  ArmAllocationCount(true);
  SampleCounts counts;
  // The render goes on until the host thread has had its turn a fair number of times (on a busy machine it
  // may be scheduled rarely), within four times the planned blocks.
  int rendered = 0;
  while (rendered < blocks || (updates.load() < blocks / 2 && rendered < 4 * blocks)) {
    buffers.Render(*effect);
    for (const auto& channel : buffers.out) counts.Add(channel.data(), 512);
    ++rendered;
    std::this_thread::yield();  // a workstation's render thread waits for its next buffer
  }
  ArmAllocationCount(false);
  const int64_t allocations = ModuleRenderAllocations() - before;
  rendering = false;
  host.join();

  const std::string where = std::string(", ") + LayoutName(layout) + ", 512-frame blocks";
  if (!kAllocationCountAvailable) {
    report.Skip("render-path heap allocations after the first block" + where,
                "the module's allocations are not visible to the host on this platform");
  } else {
    report.Check(allocations == 0, "render-path heap allocations after the first block" + where,
                 std::to_string(allocations) + " allocations in " + std::to_string(rendered) + " blocks");
  }
  report.Check(counts.Clean() && updates.load() > 0, "render and host threads together" + where,
               std::to_string(rendered) + " blocks while the host thread made " +
                   std::to_string(updates.load()) + " updates and " + std::to_string(saves.load()) +
                   " saves; " + counts.Describe());
}

}  // namespace

void ValidateRealtime(orvo_host::Module& module, const ValidateOptions& options, ValidationReport& report) {
  if (kAllocationCountAvailable) {
    // A zero means something only from a counter that sees each way of allocating.
    const std::vector<std::string> unseen = AllocationKindsUnseen();
    std::string missed;
    for (const std::string& kind : unseen) missed += (missed.empty() ? "; missed " : ", ") + kind;
    report.Check(unseen.empty(), "allocation counter",
                 "deliberate malloc, calloc, realloc, aligned_alloc, posix_memalign and new: " +
                     std::to_string(6 - unseen.size()) + " of 6 counted" + missed);
  } else {
    report.Skip("allocation counter",
                "the module's allocations are not visible to the host on this platform");
  }
  for (Layout layout : {Layout::Mono, Layout::Stereo})
    CheckRenderAlongsideHost(module, layout, options, report);
}

}  // namespace orvo_cli
