// The LV2 interface binary as a host drives it, on a private Xvfb server with a parent window of the test's
// own: its size, port writes with touch brackets for a drag in the real window, port events for every
// control port, instantiation without a display or with a bad parent, and many open/close cycles while a
// plug-in instance renders on another thread. Skipped, saying why, when Xvfb or xdotool is not installed.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <lv2/ui/ui.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "tests/lv2/lv2_test_host.h"

extern char** environ;

namespace {

constexpr int kWidth = 410, kHeight = 460;

bool OnPath(const char* program) {
  return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

// What the interface told its host.
struct HostSide {
  std::vector<std::pair<uint32_t, float>> writes;
  std::vector<std::pair<uint32_t, bool>> touches;
  int width = 0, height = 0;

  static void Write(LV2UI_Controller self, uint32_t port, uint32_t size, uint32_t format,
                    const void* buffer) {
    if (format == 0 && size == sizeof(float))
      static_cast<HostSide*>(self)->writes.emplace_back(port, *static_cast<const float*>(buffer));
  }
  static void Touch(LV2UI_Feature_Handle self, uint32_t port, bool grabbed) {
    static_cast<HostSide*>(self)->touches.emplace_back(port, grabbed);
  }
  static int Resize(LV2UI_Feature_Handle self, int w, int h) {
    static_cast<HostSide*>(self)->width = w;
    static_cast<HostSide*>(self)->height = h;
    return 0;
  }
};

class UiRig : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!OnPath("Xvfb") || !OnPath("xdotool")) GTEST_SKIP() << "Xvfb or xdotool is not installed";
    display = ":" + std::to_string(90 + getpid() % 500);
    const char* args[] = {"Xvfb", display.c_str(), "-screen", "0", "640x480x24", "-nolisten", "tcp", nullptr};
    ASSERT_EQ(posix_spawnp(&server, "Xvfb", nullptr, nullptr, const_cast<char**>(args), environ), 0);
    setenv("DISPLAY", display.c_str(), 1);
    for (int i = 0; i < 100 && connection == nullptr; ++i) {
      xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
      if (xcb_connection_has_error(c) == 0) {
        connection = c;
      } else {
        xcb_disconnect(c);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
    }
    ASSERT_NE(connection, nullptr) << "Xvfb did not start";
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    parent = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, parent, screen->root, 0, 0, kWidth, kHeight, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    xcb_map_window(connection, parent);
    xcb_flush(connection);

    library = dlopen((std::string(ORVO_LV2_DIR) + "/tarvikorvo.lv2/tarvikorvo_ui.so").c_str(), RTLD_NOW);
    ASSERT_NE(library, nullptr) << dlerror();
    auto entry = reinterpret_cast<LV2UI_DescriptorFunction>(dlsym(library, "lv2ui_descriptor"));
    ASSERT_NE(entry, nullptr);
    descriptor = entry(0);
    ASSERT_NE(descriptor, nullptr);
    EXPECT_EQ(entry(1), nullptr);
    idle = static_cast<const LV2UI_Idle_Interface*>(descriptor->extension_data(LV2_UI__idleInterface));
    ASSERT_NE(idle, nullptr);
  }

  void TearDown() override {
    if (library != nullptr) dlclose(library);
    if (connection != nullptr) xcb_disconnect(connection);
    if (server > 0) {
      kill(server, SIGTERM);
      waitpid(server, nullptr, 0);
    }
  }

  LV2UI_Handle Open(HostSide& host, uintptr_t parentId, LV2UI_Widget* widget) {
    touch = {&host, HostSide::Touch};
    resize = {&host, HostSide::Resize};
    const LV2_Feature parentFeature{LV2_UI__parent, reinterpret_cast<void*>(parentId)};
    const LV2_Feature touchFeature{LV2_UI__touch, &touch};
    const LV2_Feature resizeFeature{LV2_UI__resize, &resize};
    const LV2_Feature* features[] = {&parentFeature, &touchFeature, &resizeFeature, nullptr};
    return descriptor->instantiate(descriptor, orvo_lv2::kMonoUri, ORVO_LV2_DIR, HostSide::Write, &host,
                                   widget, features);
  }

  void Pump(LV2UI_Handle ui, int times = 5) {
    for (int i = 0; i < times; ++i) {
      EXPECT_EQ(idle->idle(ui), 0);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

  std::vector<uint8_t> Pixels() {
    std::vector<uint8_t> pixels;
    xcb_get_image_reply_t* reply = xcb_get_image_reply(
        connection, xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, parent, 0, 0, kWidth, kHeight, ~0u),
        nullptr);
    if (reply != nullptr) {
      const uint8_t* data = xcb_get_image_data(reply);
      pixels.assign(data, data + xcb_get_image_data_length(reply));
    }
    std::free(reply);
    return pixels;
  }

  std::string display;
  pid_t server = -1;
  xcb_connection_t* connection = nullptr;
  xcb_window_t parent = 0;
  void* library = nullptr;
  const LV2UI_Descriptor* descriptor = nullptr;
  const LV2UI_Idle_Interface* idle = nullptr;
  LV2UI_Touch touch{};
  LV2UI_Resize resize{};
};

TEST_F(UiRig, ShowsEveryPortAndWritesWhatTheUserTurns) {
  HostSide host;
  LV2UI_Widget widget = nullptr;
  LV2UI_Handle ui = Open(host, parent, &widget);
  ASSERT_NE(ui, nullptr);
  EXPECT_NE(widget, nullptr);
  EXPECT_EQ(host.width, kWidth);
  EXPECT_EQ(host.height, kHeight);
  Pump(ui);
  EXPECT_TRUE(host.writes.empty());

  // Every control port's value shows: the picture changes, and nothing is written back.
  const float values[] = {20.0f, 90.0f, 10.0f, 0.0f, 0.0f, 30.0f, 1.0f, 1.0f};
  for (uint32_t port = 0; port < orvo_lv2::kParamPorts; ++port) {
    const std::vector<uint8_t> before = Pixels();
    descriptor->port_event(ui, port, sizeof(float), 0, &values[port]);
    Pump(ui);
    EXPECT_NE(Pixels(), before) << "port " << port;
  }
  EXPECT_TRUE(host.writes.empty());

  // A drag on Level in the real window: touch, writes in the port's units, release.
  const std::string xdo = "DISPLAY=" + display + " xdotool ";
  ASSERT_EQ(std::system((xdo + "mousemove 65 70 mousedown 1").c_str()), 0);
  Pump(ui);
  for (int y = 65; y >= 45; y -= 5) {
    ASSERT_EQ(std::system((xdo + "mousemove 65 " + std::to_string(y)).c_str()), 0);
    Pump(ui, 2);
  }
  ASSERT_EQ(std::system((xdo + "mouseup 1").c_str()), 0);
  Pump(ui);
  ASSERT_FALSE(host.writes.empty());
  for (const auto& [port, value] : host.writes) {
    EXPECT_EQ(port, uint32_t(kLevel));
    EXPECT_GT(value, 20.0f);
    EXPECT_LE(value, 100.0f);
  }
  ASSERT_GE(host.touches.size(), 2u);
  EXPECT_EQ(host.touches.front(), std::make_pair(uint32_t(kLevel), true));
  EXPECT_EQ(host.touches.back(), std::make_pair(uint32_t(kLevel), false));
  descriptor->cleanup(ui);
}

TEST_F(UiRig, WithoutADisplayOrWithABadParentThereIsNoInterface) {
  HostSide host;
  LV2UI_Widget widget = nullptr;
  EXPECT_EQ(Open(host, 0, &widget), nullptr);
  EXPECT_EQ(Open(host, 0x3FFFFFF, &widget), nullptr);  // no such window
  unsetenv("DISPLAY");
  EXPECT_EQ(Open(host, parent, &widget), nullptr);
  setenv("DISPLAY", display.c_str(), 1);
  LV2UI_Handle ui = Open(host, parent, &widget);
  ASSERT_NE(ui, nullptr);
  descriptor->cleanup(ui);
}

// Interfaces open and close while the plug-in renders on the audio thread, as in a host.
TEST_F(UiRig, OpensAndClosesManyTimesWhileThePluginRuns) {
  std::atomic<bool> done{false};
  std::thread audio([&] {
    lv2_test::TestInstance fx(2, 48000);
    const lv2_test::Channels input = lv2_test::TestSignal(2, 48000, 256);
    while (!done.load()) fx.Render(input, 256);
  });
  for (int i = 0; i < 200; ++i) {
    HostSide host;
    LV2UI_Widget widget = nullptr;
    LV2UI_Handle ui = Open(host, parent, &widget);
    ASSERT_NE(ui, nullptr) << "cycle " << i;
    const float level = static_cast<float>(i % 100);
    descriptor->port_event(ui, kLevel, sizeof level, 0, &level);
    EXPECT_EQ(idle->idle(ui), 0);
    descriptor->cleanup(ui);
  }
  done = true;
  audio.join();
}

}  // namespace
