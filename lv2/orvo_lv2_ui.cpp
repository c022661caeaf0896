// The pedal editor as the LV2 plug-ins' user interface: an X11 window embedded in the host's (ui:parent),
// pumped by the host's idle call, its size reported through ui:resize. Hosts that do not embed give no
// parent and show it through ui:showInterface: the editor then opens in a top-level window of its own (the
// one `orvo-host edit` uses), titled as the host asks (ui:windowTitle), until the user closes it or the
// host hides it. It talks to the plug-in only
// through ports, so it works where the host runs interfaces in another process: a knob or switch the user
// moves writes its port (write_function, in the port's own units) with the touch brackets around a drag,
// and every port value the host sends (automation, presets, restored state, another interface) moves the
// controls, the lamp following Bypass. The editor sits on a plug-in object of its own that never renders
// audio; it only keeps the values the controls show.
//
// Threads: every call comes on the host's interface thread.
#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>
#include <xcb/xcb.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>

#include "desktop/x11_top_window.h"
#include "editor/igraphics.h"
#include "lv2/lv2_ports.h"
#include "platform/orvo_native_view.h"
#include "plugin/tarvik_orvo.h"

namespace {

void* FindFeature(const LV2_Feature* const* features, const char* uri) {
  for (; features != nullptr && *features != nullptr; ++features)
    if (std::strcmp((*features)->URI, uri) == 0) return (*features)->data;
  return nullptr;
}

// The plug-in object under the editor: what the editor reports to its host becomes port writes.
class PortPlugin final : public TarvikOrvo {
 public:
  PortPlugin(LV2UI_Write_Function writeFunction, LV2UI_Controller controllerHandle,
             const LV2UI_Touch* touchFeature)
      : write(writeFunction), controller(controllerHandle), touch(touchFeature) {}

  void BeginHostEdit(int32_t index) override {
    if (touch != nullptr && index >= 0) touch->touch(touch->handle, static_cast<uint32_t>(index), true);
  }
  void NotifyHostOfValue(int32_t index, double) override {
    const PluginParam* param = ParamAt(index);
    if (param == nullptr || receiving) return;
    const float value = static_cast<float>(param->Value());
    write(controller, static_cast<uint32_t>(index), sizeof value, 0, &value);
  }
  void EndHostEdit(int32_t index) override {
    if (touch != nullptr && index >= 0) touch->touch(touch->handle, static_cast<uint32_t>(index), false);
  }

  // A port's value from the host: the parameter takes it and the controls show it; nothing is written back.
  void ReceivePort(uint32_t port, float value) {
    if (port >= orvo_lv2::kParamPorts) return;
    IPlugLockGuard guard(*this);
    receiving = true;
    const int32_t index = static_cast<int32_t>(port);
    SetParameterFromHost(index, orvo_lv2::PortPosition(*ParamAt(index), value));
    receiving = false;
  }

 private:
  LV2UI_Write_Function write;
  LV2UI_Controller controller;
  const LV2UI_Touch* touch;
  bool receiving = false;
};

struct PedalUi {
  std::unique_ptr<PortPlugin, void (*)(PortPlugin*)> plugin{nullptr, [](PortPlugin* p) { p->Release(); }};
  OrvoNativeView view{};
  bool open = false;
  // Shown through ui:showInterface: the top-level window the editor sits in, while it is shown.
  std::string title;
  std::unique_ptr<orvo_desktop::X11TopWindow> top;

  // Opens the editor in the window given as its view's parent; false when the window does not open.
  bool OpenIn(uint32_t parent) {
    view.magic = ORVO_NATIVE_VIEW_MAGIC;
    view.kind = ORVO_VIEW_X11;
    view.x11Window = parent;
    open = plugin->Editor()->OpenEditorWindow(reinterpret_cast<HWND>(&view)) != nullptr;
    if (open && view.driver == nullptr) Close();
    return open;
  }

  void Close() {
    if (open) plugin->Editor()->CloseEditorWindow();
    open = false;
    top.reset();
  }

  ~PedalUi() { Close(); }
};

// Editors are built one at a time: their picture caches are shared.
std::mutex buildLock;

// The editor's own window inside the parent: the newest child, asked of the server on a connection of our
// own (the host wants it as the widget).
uint32_t ChildWindow(uint32_t parent) {
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  uint32_t child = 0;
  if (xcb_connection_has_error(connection) == 0) {
    if (xcb_query_tree_reply_t* tree =
            xcb_query_tree_reply(connection, xcb_query_tree(connection, parent), nullptr)) {
      const int count = xcb_query_tree_children_length(tree);
      if (count > 0) child = xcb_query_tree_children(tree)[count - 1];
      std::free(tree);
    }
  }
  xcb_disconnect(connection);
  return child;
}

// The title the host asks for (ui:windowTitle among its options), else the plug-in's name as its
// description gives it.
std::string WindowTitle(const LV2_Feature* const* features, const char* pluginUri, const TarvikOrvo& plugin) {
  const auto* map = static_cast<LV2_URID_Map*>(FindFeature(features, LV2_URID__map));
  const auto* options = static_cast<const LV2_Options_Option*>(FindFeature(features, LV2_OPTIONS__options));
  if (map != nullptr && options != nullptr) {
    const LV2_URID key = map->map(map->handle, LV2_UI__windowTitle);
    const LV2_URID stringType = map->map(map->handle, LV2_ATOM__String);
    for (const LV2_Options_Option* o = options; o->key != 0 || o->value != nullptr; ++o)
      if (o->key == key && o->type == stringType && o->value != nullptr && o->size > 0)
        return std::string(static_cast<const char*>(o->value),
                           strnlen(static_cast<const char*>(o->value), o->size));
  }
  const bool stereo = pluginUri != nullptr && std::string_view(pluginUri) == orvo_lv2::kStereoUri;
  return std::string(plugin.EffectName()) + (stereo ? " Stereo" : " Mono");
}

bool HasDisplay() {
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  const bool ok = xcb_connection_has_error(connection) == 0;
  xcb_disconnect(connection);
  return ok;
}

LV2UI_Handle Instantiate(const LV2UI_Descriptor*, const char* pluginUri, const char*,
                         LV2UI_Write_Function write, LV2UI_Controller controller, LV2UI_Widget* widget,
                         const LV2_Feature* const* features) {
  if (write == nullptr) {
    std::fprintf(stderr, "tarvikorvo: the host gave the pedal's interface no way to write its ports\n");
    return nullptr;
  }
  // Without a parent the interface waits for the host's show call; it still needs a display to show on.
  const auto parent = reinterpret_cast<uintptr_t>(FindFeature(features, LV2_UI__parent));
  if (parent == 0 && !HasDisplay()) {
    std::fprintf(stderr, "tarvikorvo: the pedal's interface needs an X display, and none could be opened\n");
    return nullptr;
  }
  try {
    auto ui = std::make_unique<PedalUi>();
    {
      std::lock_guard<std::mutex> hold(buildLock);
      ui->plugin.reset(new PortPlugin(write, controller,
                                      static_cast<const LV2UI_Touch*>(FindFeature(features, LV2_UI__touch))));
      ui->plugin->BuildEditor();
      // The lamp shows the Bypass value from the start, before the host sends any port's value.
      ui->plugin->NotifyAllParametersChanged(kChangeFromRestore);
    }
    ui->title = WindowTitle(features, pluginUri, *ui->plugin);
    *widget = nullptr;
    if (parent == 0) return ui.release();
    // A window that cannot open says why on one line of its own (no display, no such parent window).
    if (!ui->OpenIn(static_cast<uint32_t>(parent))) return nullptr;
    IGraphics& editor = *ui->plugin->Editor();
    const uint32_t child = ChildWindow(static_cast<uint32_t>(parent));
    *widget = reinterpret_cast<LV2UI_Widget>(static_cast<uintptr_t>(child));
    if (auto* resize = static_cast<const LV2UI_Resize*>(FindFeature(features, LV2_UI__resize)))
      resize->ui_resize(resize->handle, editor.Width(), editor.Height());
    return ui.release();
  } catch (...) {
    std::fprintf(stderr, "tarvikorvo: the pedal's interface could not be built\n");
    return nullptr;
  }
}

PedalUi* Self(LV2UI_Handle handle) { return static_cast<PedalUi*>(handle); }

void Cleanup(LV2UI_Handle handle) { delete Self(handle); }

void PortEvent(LV2UI_Handle handle, uint32_t port, uint32_t size, uint32_t format, const void* buffer) {
  if (format != 0 || size != sizeof(float) || buffer == nullptr) return;
  Self(handle)->plugin->ReceivePort(port, *static_cast<const float*>(buffer));
}

// Opens the top-level window with the editor in it; an embedded interface is shown already.
int Show(LV2UI_Handle handle) {
  PedalUi& ui = *Self(handle);
  if (ui.open) return 0;
  try {
    IGraphics& editor = *ui.plugin->Editor();
    ui.top =
        std::make_unique<orvo_desktop::X11TopWindow>("", ui.title.c_str(), editor.Width(), editor.Height());
    if (ui.OpenIn(ui.top->Id())) return 0;
  } catch (const std::runtime_error& error) {
    std::fprintf(stderr, "tarvikorvo: %s\n", error.what());
  }
  ui.Close();
  return 1;
}

// Closes the top-level window; an embedded interface stays where the host put it.
int Hide(LV2UI_Handle handle) {
  PedalUi& ui = *Self(handle);
  if (ui.top != nullptr) ui.Close();
  return 0;
}

// Delivers the window's events and timers and paints; non-zero once the display has gone, or once the user
// closed the top-level window (which then closes; the host may show it again).
int Idle(LV2UI_Handle handle) {
  PedalUi& ui = *Self(handle);
  if (!ui.open || ui.view.driver == nullptr) return 1;
  if (ui.view.driver->Pump(ui.view.driverContext) == -2) return 1;
  if (ui.top != nullptr && ui.top->CloseRequested()) {
    ui.Close();
    return 1;
  }
  return 0;
}

const LV2UI_Idle_Interface idleInterface = {Idle};
const LV2UI_Show_Interface showInterface = {Show, Hide};

const void* ExtensionData(const char* uri) {
  if (std::string_view(uri) == LV2_UI__idleInterface) return &idleInterface;
  if (std::string_view(uri) == LV2_UI__showInterface) return &showInterface;
  return nullptr;
}

const LV2UI_Descriptor descriptor = {orvo_lv2::kUiUri, Instantiate, Cleanup, PortEvent, ExtensionData};

}  // namespace

LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor(uint32_t index) {
  return index == 0 ? &descriptor : nullptr;
}
