// The editor's speed: a full redraw of the pedal into the back buffer (in-process), opening the editor in a
// headless view up to its first paint, and `orvo-host snapshot` as a whole (through the built module).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <sstream>

#include "aax/module_entry.h"
#include "editor/igraphics.h"
#include "host/cli/commands.h"
#include "host/editor_view.h"
#include "plugin/tarvik_orvo.h"

namespace {

// Every control drawn into the back buffer, as after the window opens.
void BM_FullEditorRedraw(benchmark::State& state) {
  DllMain(reinterpret_cast<HINSTANCE>(0x0be0000), kDllProcessAttach, nullptr);
  std::unique_ptr<TarvikOrvo> plugin(CreateEffectInstance());
  IGraphics& editor = *plugin->Editor();
  for (auto _ : state) {
    editor.MarkAllDirty();
    ControlRect area;
    editor.CollectDirtyArea(area);
    editor.RedrawArea(area);
    benchmark::DoNotOptimize(editor.BackBufferPixels()[0]);
  }
}
BENCHMARK(BM_FullEditorRedraw)->Unit(benchmark::kMicrosecond);

// From handing the binding a view to the first presented picture (one timer tick).
void BM_OpenToFirstPaint(benchmark::State& state) {
  auto module = orvo_host::Module::Open(ORVO_MODULE_PATH);
  auto effect = module->CreateInstance(orvo_host::Layout::Stereo, 44100.0);
  orvo_host::EditorView view(*effect);
  for (auto _ : state) {
    view.OpenHeadless();
    view.Advance(16);
    state.PauseTiming();
    view.Close();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OpenToFirstPaint)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole command: load the module, create the effect, draw the editor, write the PNG.
void BM_SnapshotCommand(benchmark::State& state) {
  const std::string out = (std::filesystem::temp_directory_path() / "orvo-editor-bench.png").string();
  orvo_cli::CliEnvironment env;
  env.executableDir = std::filesystem::path(ORVO_MODULE_PATH).parent_path().string();
  for (auto _ : state) {
    std::ostringstream text;
    std::ostringstream errors;
    if (orvo_cli::RunCli({"snapshot", out}, env, text, errors) != 0)
      state.SkipWithError(errors.str().c_str());
  }
  std::filesystem::remove(out);
}
BENCHMARK(BM_SnapshotCommand)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
