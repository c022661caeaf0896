// End to end: the pedal editor of the built module, shown by the substitute host in a headless view.
// Input is posted on the view, time is stepped, and the presented pixels are read back.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>

#include "host/editor_view.h"
#include "host/orvo_host.h"
#include "tests/e2e/editor_pixels.h"

namespace {

using namespace editor_pixels;
using namespace orvo_host;

constexpr uint32_t kTickMs = 16;  // one period of the editor's 60-per-second timer
constexpr uint32_t kShiftKey = 0x10;
// Longer than a double click may take, so the next press is a click of its own.
constexpr uint32_t kPauseMs = 1000;

class EditorE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    module = Module::Open(ORVO_MODULE_PATH);
    effect = module->CreateInstance(Layout::Stereo, 44100.0);
    view = std::make_unique<EditorView>(*effect);
    view->OpenHeadless();
    view->Advance(kTickMs);
  }
  void TearDown() override {
    view.reset();
    effect.reset();
    module.reset();
  }

  ParameterInfo Param(const std::string& name) const {
    for (const ParameterInfo& p : effect->Parameters())
      if (p.name == name) return p;
    ADD_FAILURE() << "no parameter " << name;
    return {};
  }

  void Click(int x, int y) {
    view->MouseButton(ORVO_BUTTON_LEFT, true, x, y);
    view->MouseButton(ORVO_BUTTON_LEFT, false, x, y);
  }

  // Drags from (x, y) by dy pixels in ten steps, then lets go.
  void Drag(int x, int y, int dy) {
    view->MouseMove(x, y);
    view->MouseButton(ORVO_BUTTON_LEFT, true, x, y);
    for (int step = 1; step <= 10; ++step) view->MouseMove(x, y + dy * step / 10);
    view->MouseButton(ORVO_BUTTON_LEFT, false, x, y + dy);
  }

  int LampBrightness() { return editor_pixels::LampBrightness(view->ReadPixels()); }

  int PresentedLevelFrame() { return LevelFrame(view->ReadPixels()); }

  std::unique_ptr<Module> module;
  std::unique_ptr<EffectInstance> effect;
  std::unique_ptr<EditorView> view;
};

TEST_F(EditorE2E, ReportsTheEditorSizeAsTheViewSize) {
  EXPECT_EQ(view->Width(), 410);
  EXPECT_EQ(view->Height(), 460);
}

// The drag goes to the host as automation: touch, set-value requests (which the host confirms), release.
// One timer tick later the view shows the knob's new frame.
TEST_F(EditorE2E, DraggingLevelReachesTheHostAndTheScreen) {
  struct Case {
    const char* what;
    bool shift;
    int dy;
    double gain;
  };
  for (const Case& c : {Case{"100 up", false, -100, 0.25}, Case{"100 up with shift", true, -100, 0.025},
                        Case{"60 down", false, 60, -0.15}}) {
    SCOPED_TRACE(c.what);
    effect->SetParameter("Level", "25");  // normalised 0.5 through the curve
    view->Advance(kPauseMs);
    const double before = Param("Level").position;
    ASSERT_NEAR(before, 0.5, 1e-6);
    const int touches = effect->TouchCount();
    const int releases = effect->ReleaseCount();
    PostedValues requests;
    effect->TakeSetValueRequests(requests);

    if (c.shift) view->Key(kShiftKey, true);
    Drag(65, 69, c.dy);
    if (c.shift) view->Key(kShiftKey, false);

    const double after = Param("Level").position;
    EXPECT_NEAR(after - before, c.gain, 1e-6);
    // The gesture is bracketed by a touch and a release, and each value sent inside it is too.
    effect->TakeSetValueRequests(requests);
    const int sent = static_cast<int>(requests.size());
    ASSERT_GT(sent, 0);
    EXPECT_EQ(effect->TouchCount() - touches, sent + 1);
    EXPECT_EQ(effect->ReleaseCount() - releases, sent + 1);
    EXPECT_EQ(requests.back().first, Param("Level").id);
    EXPECT_NEAR(requests.back().second, after, 1e-9);

    view->Advance(kTickMs);
    const int frame = PresentedLevelFrame();
    EXPECT_GE(frame, static_cast<int>(std::floor(after * 99)));
    EXPECT_LE(frame, static_cast<int>(std::ceil(after * 99)));
  }
}

// A long session of editing: the requests nobody takes stop at a fixed number instead of growing with the
// session, while a consumer that takes them as it goes (as `edit` does on each turn of its loop) sees every
// one, the last value included.
TEST_F(EditorE2E, ALongDragKeepsTheRequestLogBoundedAndTheTakerSeesEveryRequest) {
  constexpr int kMoves = 4 * static_cast<int>(kPendingValueLimit);
  effect->SetParameter("Level", "25");
  PostedValues taken;
  effect->TakeSetValueRequests(taken);
  std::pair<std::string, double> last;
  const auto take = [&] {
    effect->TakeSetValueRequests(taken);
    if (!taken.empty()) last = taken.back();
    return static_cast<int64_t>(taken.size());
  };
  // Holds the knob and shakes it up and down by 20 pixels: every move is a new value.
  const auto shake = [&](int takeEvery) {
    int64_t seen = 0;
    view->Advance(kPauseMs);  // so the press is no double click
    view->MouseMove(65, 69);
    view->MouseButton(ORVO_BUTTON_LEFT, true, 65, 69);
    for (int move = 1; move <= kMoves; ++move) {
      view->MouseMove(65, move % 2 ? 89 : 69);
      if (takeEvery > 0 && move % takeEvery == 0) seen += take();
    }
    view->MouseButton(ORVO_BUTTON_LEFT, false, 65, 69);
    return seen;
  };

  const int64_t before = effect->SetValueRequestCount();
  shake(0);
  EXPECT_EQ(effect->SetValueRequestCount() - before, kMoves);
  effect->TakeSetValueRequests(taken);
  EXPECT_EQ(taken.size(), kPendingValueLimit);

  const int64_t between = effect->SetValueRequestCount();
  const int64_t seen = shake(10) + take();
  EXPECT_EQ(effect->SetValueRequestCount() - between, kMoves);
  EXPECT_EQ(seen, kMoves);
  EXPECT_EQ(last.first, Param("Level").id);
  EXPECT_NEAR(last.second, Param("Level").position, 1e-9);
}

TEST_F(EditorE2E, FootSwitchTogglesBypassAndTheLampShowsIt) {
  // The host sent every parameter at initialisation, Bypass off among them: the lamp is lit.
  const int lit = LampBrightness();
  for (auto [x, y] : {std::pair{24, 295}, {286, 420}, {150, 360}}) {
    SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
    Click(x, y);
    EXPECT_EQ(Param("Bypass").valueText, "on");
    view->Advance(kPauseMs);
    const int dark = LampBrightness();
    EXPECT_LT(dark + 60, lit);
    Click(x, y);
    EXPECT_EQ(Param("Bypass").valueText, "off");
    view->Advance(kPauseMs);
    EXPECT_EQ(LampBrightness(), lit);
  }
}

TEST_F(EditorE2E, ClicksOnTheLampAndTheLabelChangeNothing) {
  const int64_t requests = effect->SetValueRequestCount();
  const std::vector<uint32_t> before = view->ReadPixels();
  for (auto [x, y] : {std::pair{159, 39}, {246, 437}}) {
    Click(x, y);
    view->Advance(kTickMs);
  }
  EXPECT_EQ(effect->SetValueRequestCount(), requests);
  EXPECT_EQ(view->ReadPixels(), before);
}

// A double click on the foot switch: the first click bypasses, the double click restores the value
// Bypass had when the editor was attached (off).
TEST_F(EditorE2E, DoubleClickOnTheFootSwitchLeavesBypassOff) {
  Click(150, 360);
  Click(150, 360);
  view->Advance(kTickMs);
  EXPECT_EQ(Param("Bypass").valueText, "off");
}

// The version label's black text on its light plate.
TEST_F(EditorE2E, VersionLabelIsDrawnOnItsPlate) {
  const std::vector<uint32_t> pixels = view->ReadPixels();
  int dark = 0;
  int light = 0;
  for (int y = 431; y < 443; ++y) {
    for (int x = 225; x < 267; ++x) {
      const int l = Luma(pixels[static_cast<size_t>(y) * 410 + x]);
      dark += l < 90;
      light += l > 180;
    }
  }
  EXPECT_GT(dark, 20);    // strokes of "v1.0.1"
  EXPECT_GT(light, 200);  // the plate around them
}

TEST_F(EditorE2E, RestoringStateWithTheEditorOpenShowsTheRestoredValues) {
  effect->SetParameter("Level", "25");
  const std::vector<uint8_t> saved = effect->SaveState();
  effect->SetParameter("Level", "100");
  view->Advance(kTickMs);
  EXPECT_EQ(PresentedLevelFrame(), 99);
  effect->LoadState(saved);
  view->Advance(kTickMs);
  EXPECT_NEAR(Param("Level").position, 0.5, 1e-6);
  const int frame = PresentedLevelFrame();
  EXPECT_TRUE(frame == 49 || frame == 50) << frame;
}

// The editor opened and closed many times while another thread renders and a third automates: nothing
// leaks (the sanitizer builds check) and the module's object count comes back.
TEST_F(EditorE2E, OpenAndCloseWhileRenderingAndAutomating) {
  std::atomic<bool> stop{false};
  std::thread render([&] {
    std::vector<float> left(256, 0.1f), right(256, -0.1f), outLeft(256), outRight(256);
    const float* in[2] = {left.data(), right.data()};
    float* out[2] = {outLeft.data(), outRight.data()};
    while (!stop) effect->Render(in, out, 256);
  });
  std::thread automate([&] {
    const std::string level = Param("Level").id;
    const std::string bypass = Param("Bypass").id;
    for (int i = 0; !stop; ++i) {
      effect->SetPosition(level, (i % 100) / 99.0);
      effect->SetPosition(bypass, i % 2);
    }
  });
  for (int i = 0; i < 1000; ++i) {
    view->Close();
    view->OpenHeadless();
    view->Advance(kTickMs);
  }
  stop = true;
  render.join();
  automate.join();
  view->Advance(kTickMs);
  EXPECT_TRUE(view->IsOpen());
  view.reset();
  effect.reset();
  EXPECT_EQ(module->LiveObjects(), 0);
}

}  // namespace
