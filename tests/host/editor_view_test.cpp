// The host's editor view on the real module: the binding opens its editor in a headless view, takes input
// and closes again any number of times, and leaves no live object behind.
#include <gtest/gtest.h>

#include "host/editor_view.h"
#include "host/orvo_host.h"

namespace {

TEST(EditorView, OpensAndClosesOnTheModuleWithoutLeaks) {
  auto module = orvo_host::Module::Open(ORVO_MODULE_PATH);
  {
    auto instance = module->CreateInstance(orvo_host::Layout::Stereo, 48000.0);
    orvo_host::EditorView view(*instance);
    for (int round = 0; round < 3; ++round) {
      view.OpenHeadless();
      EXPECT_TRUE(view.IsOpen());
      view.Advance(50);
      view.MouseButton(ORVO_BUTTON_LEFT, true, 100, 100);
      view.MouseButton(ORVO_BUTTON_LEFT, false, 100, 100);
      view.Close();
      EXPECT_FALSE(view.IsOpen());
      EXPECT_EQ(view.Pump(), -1);  // harmless once closed
    }
  }
  EXPECT_EQ(module->LiveObjects(), 0);
}

}  // namespace
