// The editor binding in front of a plug-in with an editor: the window opens inside the host's view and
// closes with it, the view size is the editor's, clicks are offered to the host first, and a new editor
// size reaches the host's view.
#include <gtest/gtest.h>

#include "aax/aax_effect_gui.h"
#include "editor/igraphics_win.h"
#include "tests/aax/aax_test_support.h"

namespace {

using aax_test::ProbePlugin;
using aax_test::TestInstance;

OrvoNativeView HeadlessView() {
  OrvoNativeView view{};
  view.magic = ORVO_NATIVE_VIEW_MAGIC;
  view.kind = ORVO_VIEW_HEADLESS;
  view.width = 410;
  view.height = 460;
  return view;
}

TEST(EditorBridge, OpensTheEditorInTheHostViewReportsItsSizeAndClosesIt) {
  auto* probe = new ProbePlugin();
  auto* graphics = new IGraphicsWin(probe, 410, 460, 0);
  auto* footSwitch = new IInvisibleSwitchControl(probe, {0, 0, 410, 460}, 1);
  graphics->AppendControl(footSwitch);
  probe->AttachEditor(graphics);
  TestInstance fx(probe, 2);

  auto* binding = new AAX_CEffectGUI_IPLUG();
  AAX_Point size{1.0f, 2.0f};
  EXPECT_EQ(binding->ViewSize(&size), 0);  // no editor yet: untouched
  EXPECT_EQ(size.vertical, 1.0f);
  ASSERT_EQ(binding->Initialise(fx.controller.get()), 0);
  EXPECT_EQ(binding->Editor(), graphics);
  EXPECT_EQ(binding->ViewSize(&size), 0);
  EXPECT_EQ(size.vertical, 460.0f);
  EXPECT_EQ(size.horizontal, 410.0f);

  // A container without a native view opens nothing.
  orvo_host::Ref<orvo_host::HostViewContainer> blind(new orvo_host::HostViewContainer(nullptr));
  EXPECT_EQ(binding->SetViewContainer(blind.get()), 0);
  EXPECT_FALSE(graphics->HasOpenWindow());

  OrvoNativeView view = HeadlessView();
  orvo_host::Ref<orvo_host::HostViewContainer> container(new orvo_host::HostViewContainer(&view));
  EXPECT_EQ(binding->SetViewContainer(container.get()), 0);
  ASSERT_TRUE(graphics->HasOpenWindow());
  EXPECT_NE(graphics->HostView(), nullptr);

  // This host never takes a parameter click, so the control gets it after the offer ("2" is parameter 1).
  EXPECT_EQ(footSwitch->Value(), 1.0);  // "Switch" starts on
  view.driver->MouseButton(view.driverContext, ORVO_BUTTON_LEFT, 1, 100, 100);
  view.driver->MouseButton(view.driverContext, ORVO_BUTTON_LEFT, 0, 100, 100);
  EXPECT_EQ(container->mouseDowns, (std::vector<std::string>{"2"}));
  EXPECT_EQ(footSwitch->Value(), 0.0);
  EXPECT_EQ(probe->ParamAt(1)->Value(), 0.0);

  // A new editor size goes to the host's view, height first.
  probe->ResizeEditor(300, 200);
  EXPECT_EQ(container->size.vertical, 200.0f);
  EXPECT_EQ(container->size.horizontal, 300.0f);

  EXPECT_EQ(binding->SetViewContainer(nullptr), 0);
  EXPECT_FALSE(graphics->HasOpenWindow());
  EXPECT_EQ(graphics->HostView(), nullptr);
  EXPECT_EQ(view.driver, nullptr);
  EXPECT_EQ(binding->Uninitialise(), 0);
  binding->Release();
}

}  // namespace
