// The LV2 interface as a host drives it: found through lilv in the build's bundle folder (the plug-in's
// interface, its class and binary as the bundle describes them), loaded with dlopen, on a private Xvfb
// server with a parent window of the test's own: its size, port writes with touch brackets for a drag in the
// real window, port events for every control port, instantiation without a display or with a bad parent, and
// many open/close cycles while a plug-in instance renders on another thread. Skipped, saying why, when Xvfb
// or xdotool is not installed.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

    FindUi();
    if (HasFatalFailure()) return;
    library = dlopen(binaryPath.c_str(), RTLD_NOW);
    ASSERT_NE(library, nullptr) << dlerror();
    auto entry = reinterpret_cast<LV2UI_DescriptorFunction>(dlsym(library, "lv2ui_descriptor"));
    ASSERT_NE(entry, nullptr);
    descriptor = entry(0);
    ASSERT_NE(descriptor, nullptr);
    EXPECT_STREQ(descriptor->URI, uiUri.c_str());
    EXPECT_EQ(entry(1), nullptr);
    idle = static_cast<const LV2UI_Idle_Interface*>(descriptor->extension_data(LV2_UI__idleInterface));
    ASSERT_NE(idle, nullptr);
  }

  // The interface both plug-ins name, through lilv with the build's bundle folder as the only search path:
  // an X11 interface, its binary and bundle as the description gives them.
  void FindUi() {
    world = lilv_world_new();
    LilvNode* path = lilv_new_string(world, ORVO_LV2_DIR);
    lilv_world_set_option(world, LILV_OPTION_LV2_PATH, path);
    lilv_node_free(path);
    lilv_world_load_all(world);
    const LilvPlugins* plugins = lilv_world_get_all_plugins(world);
    LilvNode* x11 = lilv_new_uri(world, LV2_UI__X11UI);
    for (const char* uri : {orvo_lv2::kMonoUri, orvo_lv2::kStereoUri}) {
      LilvNode* pluginUri = lilv_new_uri(world, uri);
      const LilvPlugin* plugin = lilv_plugins_get_by_uri(plugins, pluginUri);
      lilv_node_free(pluginUri);
      ASSERT_NE(plugin, nullptr) << uri;
      LilvUIs* uis = lilv_plugin_get_uis(plugin);
      ASSERT_NE(uis, nullptr) << uri << " has no interface";
      EXPECT_EQ(lilv_uis_size(uis), 1u) << uri;
      const LilvUI* ui = lilv_uis_get(uis, lilv_uis_begin(uis));
      EXPECT_TRUE(lilv_ui_is_a(ui, x11)) << uri;
      const std::string found = lilv_node_as_uri(lilv_ui_get_uri(ui));
      if (uiUri.empty()) {
        uiUri = found;
        char* binary = lilv_file_uri_parse(lilv_node_as_uri(lilv_ui_get_binary_uri(ui)), nullptr);
        char* bundle = lilv_file_uri_parse(lilv_node_as_uri(lilv_ui_get_bundle_uri(ui)), nullptr);
        binaryPath = binary;
        bundlePath = bundle;
        lilv_free(binary);
        lilv_free(bundle);
      }
      EXPECT_EQ(found, uiUri) << "both plug-ins name the same interface";
      lilv_uis_free(uis);
    }
    // How a host that does not embed finds out that the interface can show itself.
    LilvNode* uiNode = lilv_new_uri(world, uiUri.c_str());
    LilvNode* extensionData = lilv_new_uri(world, LV2_CORE__extensionData);
    LilvNode* show = lilv_new_uri(world, LV2_UI__showInterface);
    declaresShow = lilv_world_ask(world, uiNode, extensionData, show);
    lilv_node_free(show);
    lilv_node_free(extensionData);
    lilv_node_free(uiNode);
    lilv_node_free(x11);
  }

  void TearDown() override {
    if (library != nullptr) dlclose(library);
    if (world != nullptr) lilv_world_free(world);
    if (connection != nullptr) xcb_disconnect(connection);
    if (server > 0) {
      kill(server, SIGTERM);
      waitpid(server, nullptr, 0);
    }
  }

  // title: the window title the host passes among its options (ui:windowTitle); none when null.
  LV2UI_Handle Open(HostSide& host, uintptr_t parentId, LV2UI_Widget* widget, const char* title = nullptr) {
    touch = {&host, HostSide::Touch};
    resize = {&host, HostSide::Resize};
    map = {&uris, [](LV2_URID_Map_Handle self, const char* uri) {
             auto& known = *static_cast<std::vector<std::string>*>(self);
             for (size_t i = 0; i < known.size(); ++i)
               if (known[i] == uri) return static_cast<LV2_URID>(i + 1);
             known.emplace_back(uri);
             return static_cast<LV2_URID>(known.size());
           }};
    const LV2_Options_Option options[] = {
        {LV2_OPTIONS_INSTANCE, 0, map.map(map.handle, LV2_UI__windowTitle),
         title != nullptr ? static_cast<uint32_t>(std::strlen(title) + 1) : 0,
         map.map(map.handle, LV2_ATOM__String), title},
        {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr}};
    const LV2_Feature parentFeature{LV2_UI__parent, reinterpret_cast<void*>(parentId)};
    const LV2_Feature touchFeature{LV2_UI__touch, &touch};
    const LV2_Feature resizeFeature{LV2_UI__resize, &resize};
    const LV2_Feature mapFeature{LV2_URID__map, &map};
    const LV2_Feature optionsFeature{LV2_OPTIONS__options, const_cast<LV2_Options_Option*>(options)};
    const LV2_Feature* features[] = {&parentFeature,
                                     &touchFeature,
                                     &resizeFeature,
                                     &mapFeature,
                                     title != nullptr ? &optionsFeature : nullptr,
                                     nullptr};
    return descriptor->instantiate(descriptor, orvo_lv2::kMonoUri, bundlePath.c_str(), HostSide::Write, &host,
                                   widget, features);
  }

  void Pump(LV2UI_Handle ui, int times = 5) {
    for (int i = 0; i < times; ++i) {
      EXPECT_EQ(idle->idle(ui), 0);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

  std::vector<uint8_t> Pixels(xcb_window_t window = 0) {
    std::vector<uint8_t> pixels;
    xcb_get_image_reply_t* reply =
        xcb_get_image_reply(connection,
                            xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP,
                                          window != 0 ? window : parent, 0, 0, kWidth, kHeight, ~0u),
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
  LilvWorld* world = nullptr;
  std::string uiUri, binaryPath, bundlePath;
  bool declaresShow = false;
  void* library = nullptr;
  const LV2UI_Descriptor* descriptor = nullptr;
  const LV2UI_Idle_Interface* idle = nullptr;
  LV2UI_Touch touch{};
  LV2UI_Resize resize{};
  std::vector<std::string> uris;
  LV2_URID_Map map{};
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

// Each refusal says why on one line of its own, and the host carries on.
TEST_F(UiRig, WithoutADisplayOrWithABadParentThereIsNoInterface) {
  HostSide host;
  LV2UI_Widget widget = nullptr;
  const struct {
    const char* what;
    uintptr_t parent;
    bool display;
  } cases[] = {{"no such parent window", 0x3FFFFFF, true},
               {"no display, a parent", parent, false},
               {"no display, no parent", 0, false}};
  for (const auto& c : cases) {
    if (!c.display) unsetenv("DISPLAY");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(Open(host, c.parent, &widget), nullptr) << c.what;
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << c.what << ": " << said;
    setenv("DISPLAY", display.c_str(), 1);
  }
  LV2UI_Handle ui = Open(host, parent, &widget);
  ASSERT_NE(ui, nullptr);
  descriptor->cleanup(ui);
}

// The top-level windows on the screen: with no window manager, the root's children.
std::vector<xcb_window_t> TopWindows(xcb_connection_t* connection) {
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
  std::vector<xcb_window_t> windows;
  if (xcb_query_tree_reply_t* tree =
          xcb_query_tree_reply(connection, xcb_query_tree(connection, screen->root), nullptr)) {
    const xcb_window_t* children = xcb_query_tree_children(tree);
    windows.assign(children, children + xcb_query_tree_children_length(tree));
    std::free(tree);
  }
  return windows;
}

std::string WindowName(xcb_connection_t* connection, xcb_window_t window) {
  std::string name;
  if (xcb_get_property_reply_t* reply = xcb_get_property_reply(
          connection, xcb_get_property(connection, 0, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 0, 256),
          nullptr)) {
    name.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                static_cast<size_t>(xcb_get_property_value_length(reply)));
    std::free(reply);
  }
  return name;
}

// What a window manager sends when the user clicks a window's close button.
void AskToClose(xcb_connection_t* connection, xcb_window_t window) {
  auto atom = [&](const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t value = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return value;
  };
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = window;
  message.type = atom("WM_PROTOCOLS");
  message.data.data32[0] = atom("WM_DELETE_WINDOW");
  xcb_send_event(connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
  xcb_flush(connection);
}

// A host that does not embed gives no parent and shows the interface through ui:showInterface: the pedal
// opens in a top-level window of its own, titled as the host asks, shows port values, and goes when the
// host hides it or the user closes it (then idle says so, and the host may show it again).
TEST_F(UiRig, ShowsItselfInAWindowOfItsOwnWhenTheHostDoesNotEmbed) {
  EXPECT_TRUE(declaresShow);
  const auto* show =
      static_cast<const LV2UI_Show_Interface*>(descriptor->extension_data(LV2_UI__showInterface));
  ASSERT_NE(show, nullptr);
  const std::vector<xcb_window_t> before = TopWindows(connection);
  auto shownWindow = [&]() -> xcb_window_t {
    for (xcb_window_t w : TopWindows(connection))
      if (std::find(before.begin(), before.end(), w) == before.end()) return w;
    return 0;
  };
  // The interface's own connection tells the server; this one hears of it a moment later.
  auto goneSoon = [&] {
    for (int i = 0; i < 100 && shownWindow() != 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return shownWindow() == 0;
  };

  for (const char* title : {static_cast<const char*>(nullptr), "Guitar: TarvikOrvo Mono"}) {
    HostSide host;
    LV2UI_Widget widget = nullptr;
    LV2UI_Handle ui = Open(host, 0, &widget, title);
    ASSERT_NE(ui, nullptr);
    EXPECT_EQ(widget, nullptr);
    EXPECT_EQ(shownWindow(), 0u) << "nothing shows before the host asks";

    ASSERT_EQ(show->show(ui), 0);
    EXPECT_EQ(show->show(ui), 0) << "showing a shown interface changes nothing";
    Pump(ui);
    const xcb_window_t window = shownWindow();
    ASSERT_NE(window, 0u);
    EXPECT_EQ(WindowName(connection, window), title != nullptr ? title : "TarvikOrvo Mono");
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
    ASSERT_NE(geometry, nullptr);
    EXPECT_EQ(geometry->width, kWidth);
    EXPECT_EQ(geometry->height, kHeight);
    std::free(geometry);
    const std::vector<uint8_t> drawn = Pixels(window);
    const float level = 5.0f;
    descriptor->port_event(ui, kLevel, sizeof level, 0, &level);
    Pump(ui);
    EXPECT_NE(Pixels(window), drawn) << "the shown pedal follows its ports";

    EXPECT_EQ(show->hide(ui), 0);
    EXPECT_TRUE(goneSoon());
    EXPECT_EQ(show->hide(ui), 0);

    // Shown again, then closed by the user.
    ASSERT_EQ(show->show(ui), 0);
    Pump(ui);
    ASSERT_NE(shownWindow(), 0u);
    AskToClose(connection, shownWindow());
    int closed = 0;
    for (int i = 0; i < 100 && closed == 0; ++i) {
      closed = idle->idle(ui);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_NE(closed, 0);
    EXPECT_EQ(show->hide(ui), 0);
    EXPECT_TRUE(goneSoon());
    EXPECT_TRUE(host.writes.empty());
    descriptor->cleanup(ui);
  }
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
