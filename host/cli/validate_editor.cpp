// Editor checks: on each layout the editor opens in a headless view and closes again, many times and
// while blocks render between the openings; every opening's first frame must be, pixel for pixel, the
// frame a fresh editor presents, and that frame must be the pedal's known picture at the default settings;
// the module's live-object count must return to where it was once the instance is gone. Then the binding is
// treated as careless hosts and unlucky users treat it: the view's container replaced by one without a
// native view, the binding released while its view is open, the view closed in the middle of a drag.
#include <cinttypes>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "host/cli/validate.h"
#include "host/editor_view.h"
#include "host/orvo_host.h"

namespace orvo_cli {
namespace {

// FNV-1a over the frame's colours, leaving out the version text (225, 431 .. 267, 443), whose glyphs come
// from whatever fonts the machine has; everything else is drawn from the module's own pictures.
uint64_t FrameDigest(const std::vector<uint32_t>& pixels, int width) {
  uint64_t digest = 0xCBF29CE484222325u;
  for (size_t i = 0; i < pixels.size(); ++i) {
    const int x = static_cast<int>(i % static_cast<size_t>(width)),
              y = static_cast<int>(i / static_cast<size_t>(width));
    if (x >= 225 && x < 267 && y >= 431 && y < 443) continue;
    for (int shift : {0, 8, 16}) digest = (digest ^ ((pixels[i] >> shift) & 0xFF)) * 0x100000001B3u;
  }
  return digest;
}

// The digest of the pedal at its default settings, 410 x 460 pixels.
constexpr uint64_t kDefaultFrameDigest = 0x1c518f072056f62e;

// The first frame a fresh instance's editor presents, at the parameters' defaults.
std::vector<uint32_t> FreshFirstFrame(orvo_host::Module& module, orvo_host::Layout layout) {
  auto effect = module.CreateInstance(layout, 44100.0);
  orvo_host::EditorView view(*effect);
  view.OpenHeadless();
  view.Advance(16);
  std::vector<uint32_t> pixels = view.ReadPixels();
  view.Close();
  return pixels;
}

constexpr uint32_t kTickMs = 16;  // one period of the editor's redraw timer
// Places on the pedal: the middle of the LEVEL and SUSTAIN knobs.
constexpr int kLevelX = 65, kSustainX = 249, kKnobY = 69;

double Position(const orvo_host::EffectInstance& effect, const std::string& name) {
  for (const orvo_host::ParameterInfo& p : effect.Parameters())
    if (p.name == name) return p.position;
  return -1.0;
}

std::string Brackets(const orvo_host::EffectInstance& effect) {
  return "touches " + std::to_string(effect.TouchCount()) + ", releases " +
         std::to_string(effect.ReleaseCount());
}

// A press held on LEVEL when the binding is released must not leave the host with an open edit.
void CheckReleaseWhileOpen(orvo_host::Module& module, ValidationReport& report) {
  auto effect = module.CreateInstance(orvo_host::Layout::Stereo, 44100.0);
  auto view = std::make_unique<orvo_host::EditorView>(*effect);
  view->OpenHeadless();
  view->Advance(kTickMs);
  view->MouseButton(ORVO_BUTTON_LEFT, true, kLevelX, kKnobY);
  view->ReleaseBindingWhileOpen();
  const bool closed = !view->IsOpen();
  const bool balanced = effect->TouchCount() == effect->ReleaseCount();
  report.Check(closed && balanced, "editor binding released while its view is open",
               std::string(closed ? "the view closed" : "the window stayed open without its binding") + "; " +
                   Brackets(*effect));
  // A window left open would still reach into the view when the instance goes: the view is kept.
  if (!closed) (void)view.release();
}

void ValidateEditorBinding(orvo_host::Module& module, ValidationReport& report) {
  {
    auto effect = module.CreateInstance(orvo_host::Layout::Stereo, 44100.0);
    orvo_host::EditorView view(*effect);
    view.OpenHeadless();
    view.Advance(kTickMs);
    view.OfferContainerWithoutView();
    report.Check(!view.IsOpen(), "editor view given a container without a native view",
                 view.IsOpen() ? "the window stayed open on the replaced container" : "the open view closed");
  }
  CheckReleaseWhileOpen(module, report);
  {
    // LEVEL dragged 20 pixels up, the view closed before the release; in the reopened view two wheel
    // notches over SUSTAIN must turn SUSTAIN alone.
    auto effect = module.CreateInstance(orvo_host::Layout::Stereo, 44100.0);
    orvo_host::EditorView view(*effect);
    view.OpenHeadless();
    view.Advance(kTickMs);
    view.MouseMove(kLevelX, kKnobY);
    view.MouseButton(ORVO_BUTTON_LEFT, true, kLevelX, kKnobY);
    view.MouseMove(kLevelX, kKnobY - 20);
    view.Close();
    const double level = Position(*effect, "Level"), sustain = Position(*effect, "Sustain");
    view.OpenHeadless();
    view.Advance(kTickMs);
    view.MouseMove(kSustainX, kKnobY);
    view.Wheel(kSustainX, kKnobY, 240);
    const double levelAfter = Position(*effect, "Level"), sustainAfter = Position(*effect, "Sustain");
    view.Close();
    const bool balanced = effect->TouchCount() == effect->ReleaseCount();
    report.Check(levelAfter == level && sustainAfter > sustain && balanced,
                 "editor closed in the middle of a drag, then the wheel",
                 "Level " + std::to_string(level) + " -> " + std::to_string(levelAfter) + ", Sustain " +
                     std::to_string(sustain) + " -> " + std::to_string(sustainAfter) + "; " +
                     Brackets(*effect));
  }
}

}  // namespace

void ValidateEditor(orvo_host::Module& module, const ValidateOptions& options, ValidationReport& report) {
  const int rounds = options.quick ? 5 : 50;
  for (orvo_host::Layout layout : {orvo_host::Layout::Mono, orvo_host::Layout::Stereo}) {
    const bool mono = layout == orvo_host::Layout::Mono;
    const std::string name = std::string("editor open and close, ") + (mono ? "mono" : "stereo");
    const int32_t liveBefore = module.LiveObjects();
    int presented = 0;
    std::string failure;
    try {
      const std::vector<uint32_t> expected = FreshFirstFrame(module, layout);
      const uint64_t digest = FrameDigest(expected, 410);
      if (expected.size() != 410 * 460 || digest != kDefaultFrameDigest) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "a fresh editor's first frame (%zu pixels, digest %016" PRIx64
                      ") is not the pedal at its defaults (410 x 460, digest %016" PRIx64 ")",
                      expected.size(), digest, kDefaultFrameDigest);
        failure = text;
      }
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
        presented += view.ReadPixels() == expected ? 1 : 0;
        view.Close();
        effect->Render(inputs.data(), outputs.data(), 256);
      }
    } catch (const std::exception& e) {
      failure = e.what();
    }
    const int32_t liveAfter = module.LiveObjects();
    report.Check(failure.empty() && presented == rounds && liveAfter == liveBefore, name,
                 failure.empty()
                     ? std::to_string(rounds) + " openings, " + std::to_string(presented) +
                           " presented the pedal's first frame at its defaults; live objects " +
                           std::to_string(liveBefore) + " before, " + std::to_string(liveAfter) + " after"
                     : failure);
  }
  try {
    ValidateEditorBinding(module, report);
  } catch (const std::exception& e) {
    report.Check(false, "editor binding", e.what());
  }
}

}  // namespace orvo_cli
