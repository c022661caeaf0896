// Editor checks: on each layout the editor opens in a headless view and closes again, many times and
// while blocks render between the openings; every opening must present a picture, and the module's
// live-object count must return to where it was once the instance is gone.
#include <string>
#include <vector>

#include "host/cli/validate.h"
#include "host/editor_view.h"
#include "host/orvo_host.h"

namespace OrvoCli {

void ValidateEditor(orvo_host::Module& module, const ValidateOptions& options, ValidationReport& report) {
  const int rounds = options.quick ? 5 : 50;
  for (orvo_host::Layout layout : {orvo_host::Layout::Mono, orvo_host::Layout::Stereo}) {
    const bool mono = layout == orvo_host::Layout::Mono;
    const std::string name = std::string("editor open and close, ") + (mono ? "mono" : "stereo");
    const int32_t liveBefore = module.LiveObjects();
    int presented = 0;
    std::string failure;
    try {
      auto effect = module.CreateInstance(layout, 44100.0);
      const size_t channels = mono ? 1 : 2;
      std::vector<std::vector<float>> in(channels, std::vector<float>(256, 0.1f)), out = in;
      std::vector<const float*> inputs;
      std::vector<float*> outputs;
      for (size_t c = 0; c < channels; ++c) {
        inputs.push_back(in[c].data());
        outputs.push_back(out[c].data());
      }
      orvo_host::EditorView view(*effect);
      for (int round = 0; round < rounds; ++round) {
        view.OpenHeadless();
        view.Advance(16);  // one tick of the redraw timer paints the editor
        const std::vector<uint32_t> pixels = view.ReadPixels();
        for (uint32_t p : pixels) {
          if (p != 0) {
            ++presented;
            break;
          }
        }
        view.Close();
        effect->Render(inputs.data(), outputs.data(), 256);
      }
    } catch (const std::exception& e) {
      failure = e.what();
    }
    const int32_t liveAfter = module.LiveObjects();
    report.Check(failure.empty() && presented == rounds && liveAfter == liveBefore, name,
                 failure.empty() ? std::to_string(rounds) + " openings, " + std::to_string(presented) +
                                       " presented a picture; live objects " + std::to_string(liveBefore) +
                                       " before, " + std::to_string(liveAfter) + " after"
                                 : failure);
  }
}

}  // namespace OrvoCli
