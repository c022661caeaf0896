// Loading the module, using it (an effect rendering and its editor opened and closed) and unloading it,
// round after round in one process: the module hands back everything it made, so nothing it allocated is
// left behind once it is unmapped.
#include <dlfcn.h>

#include <gtest/gtest.h>

#include <vector>

#include "host/editor_view.h"
#include "host/orvo_host.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

void LoadUseUnload() {
  auto module = orvo_host::Module::Open(ORVO_MODULE_PATH);
  {
    auto instance = module->CreateInstance(orvo_host::Layout::Stereo, 48000.0);
    std::vector<float> left(256, 0.25f), right(256, -0.25f), outLeft(256), outRight(256);
    const float* inputs[] = {left.data(), right.data()};
    float* outputs[] = {outLeft.data(), outRight.data()};
    instance->Render(inputs, outputs, 256);
    orvo_host::EditorView view(*instance);
    view.OpenHeadless();
    view.Advance(50);
    view.MouseButton(ORVO_BUTTON_LEFT, true, 100, 100);
    view.MouseButton(ORVO_BUTTON_LEFT, false, 100, 100);
    view.Close();
  }
  ASSERT_EQ(module->LiveObjects(), 0);
}

bool ModuleMapped() {
  void* handle = dlopen(ORVO_MODULE_PATH, RTLD_NOW | RTLD_NOLOAD);
  if (handle) dlclose(handle);
  return handle != nullptr;
}

// Every round must really unmap the module (one left mapped would keep its tables and hide what unloading
// loses) and load it afresh. Under AddressSanitizer the leak checker then finds every block that nothing
// refers to any more; the heap's byte count is no such measure, since the C library keeps freed blocks in
// per-thread caches that it counts as in use.
TEST(ModuleUnload, RoundsOfLoadingUsingAndUnloadingKeepNothing) {
  for (int round = 0; round < 3; ++round) {
    LoadUseUnload();
    ASSERT_FALSE(ModuleMapped()) << "round " << round;
  }
#if defined(__SANITIZE_ADDRESS__)
  EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
#endif
}

}  // namespace
