// The editor binding in front of a plug-in with an editor: the window opens inside the host's view and
// closes with it, the view size is the editor's, clicks are offered to the host first, and a new editor
// size reaches the host's view.
#include <gtest/gtest.h>

#include <functional>

#include "aax/aax_effect_gui.h"
#include "editor/igraphics_win.h"
#include "tests/aax/aax_test_support.h"
#include "tests/editor/headless_view.h"

namespace {

using aax_test::ProbePlugin;
using aax_test::TestInstance;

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

  OrvoNativeView view = MakeHeadlessView(410, 460);
  orvo_host::Ref<orvo_host::HostViewContainer> container(new orvo_host::HostViewContainer(&view));
  EXPECT_EQ(binding->SetViewContainer(container.get()), 0);
  ASSERT_TRUE(graphics->HasOpenWindow());
  EXPECT_NE(graphics->HostView(), nullptr);

  // This host never takes a parameter click, so the control gets it after the offer ("2" is parameter 1).
  EXPECT_EQ(footSwitch->Value(), 1.0);  // "Switch" starts on
  view.driver->MouseButton(view.driverContext, ORVO_BUTTON_LEFT, 1, 100, 100);
  view.driver->MouseButton(view.driverContext, ORVO_BUTTON_LEFT, 0, 100, 100);
  EXPECT_EQ(container->mouseDowns, 1);
  EXPECT_EQ(container->lastMouseDown, "2");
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

// Whatever takes the host's container away from an open editor (a container without a native view, the
// binding uninitialised or released while the view is open) closes the window first and leaves the editor
// no pointer to the wrapper that goes; a press held at that moment gets its release. Before, the window
// stayed open on a deleted wrapper and the next press crashed.
TEST(EditorBridge, TheViewClosesBeforeItsContainerWrapperGoes) {
  struct Case {
    const char* what;
    std::function<void(AAX_CEffectGUI_IPLUG*&)> takeAway;
  };
  orvo_host::Ref<orvo_host::HostViewContainer> blind(new orvo_host::HostViewContainer(nullptr));
  const Case cases[] = {
      {"a container without a native view",
       [&](AAX_CEffectGUI_IPLUG*& b) { b->SetViewContainer(blind.get()); }},
      {"uninitialised while open", [](AAX_CEffectGUI_IPLUG*& b) { b->Uninitialise(); }},
      {"released while open",
       [](AAX_CEffectGUI_IPLUG*& b) {
         b->Release();
         b = nullptr;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* probe = new ProbePlugin();
    auto* graphics = new IGraphicsWin(probe, 410, 460, 0);
    graphics->AppendControl(new IInvisibleSwitchControl(probe, {0, 0, 410, 460}, 1));
    probe->AttachEditor(graphics);
    TestInstance fx(probe, 2);
    auto* binding = new AAX_CEffectGUI_IPLUG();
    ASSERT_EQ(binding->Initialise(fx.controller.get()), 0);
    OrvoNativeView view = MakeHeadlessView(410, 460);
    orvo_host::Ref<orvo_host::HostViewContainer> container(new orvo_host::HostViewContainer(&view));
    ASSERT_EQ(binding->SetViewContainer(container.get()), 0);
    ASSERT_TRUE(graphics->HasOpenWindow());
    view.driver->MouseButton(view.driverContext, ORVO_BUTTON_LEFT, 1, 100, 100);  // held

    c.takeAway(binding);
    EXPECT_FALSE(graphics->HasOpenWindow());
    EXPECT_EQ(graphics->HostView(), nullptr);
    EXPECT_EQ(view.driver, nullptr);
    EXPECT_EQ(fx.automation.touches, fx.automation.releases);
    if (binding != nullptr) {
      binding->Uninitialise();
      binding->Release();
    }
  }
}

}  // namespace
