// The host's side of an effect's editor: the editor binding (creation procedure 1) of one effect instance
// and the view the host shows it in. The view is either headless (in-process: the host posts input, steps
// the clock that drives the editor's timer and reads the presented pixels; deterministic, no display) or
// an X11 window of the host's, inside which the module opens its own window.
//
// Lifecycle: create after the instance, destroy before it. Open and Close may alternate any number of
// times; the destructor closes an open view, uninitialises the binding and releases it.
//
// Threads: the thread that opens the view is its interface thread; every call below except Width and
// Height belongs on it (the editor's messages and timer ticks run inside Pump, Advance and the input
// calls). Rendering and parameter changes may go on at the same time on other threads.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "aax/aax_interfaces.h"
#include "host/orvo_host.h"
#include "platform/orvo_native_view.h"

namespace orvo_host {

class EditorView {
 public:
  // Creates and initialises the binding; a HostError when the module refuses.
  explicit EditorView(EffectInstance& effect);
  ~EditorView();
  EditorView(const EditorView&) = delete;
  EditorView& operator=(const EditorView&) = delete;

  // The view size the binding reports (0 x 0 without an editor).
  int Width() const { return width_; }
  int Height() const { return height_; }

  // Opens the editor in a headless view of its size, or inside the X11 window (display "" for $DISPLAY).
  // A HostError when the editor's window does not appear in the view. On Windows the headless view is a
  // window of the host's kept off the screen, and OpenInWindow takes a window (HWND) of the host's; the
  // host drives both through the system's messages.
  void OpenHeadless();
  void OpenInX11Window(uint32_t window, const std::string& display);
  void OpenInWindow(void* window);
  void Close();
  bool IsOpen() const { return view_.driver != nullptr; }

  // What careless hosts do, for the validator: hand the binding a container without a native view while
  // the editor is open, or release the binding while its view is open (without closing or uninitialising
  // it first). After the release the binding is gone; only IsOpen, Pump and the destructor remain of use.
  void OfferContainerWithoutView();
  void ReleaseBindingWhileOpen();

  // Delivers pending events and due timers; returns the milliseconds until the next timer (-1: none,
  // -2: the display has gone).
  int32_t Pump();

  // Headless input, in view coordinates; each call dispatches before it returns.
  void MouseMove(int x, int y);
  void MouseButton(int button, bool down, int x, int y);
  void Wheel(int x, int y, int delta);
  void Key(uint32_t virtualKey, bool down);
  // Steps the headless clock: timers due on the way fire, then invalid areas paint.
  void Advance(uint32_t ms);
  // The presented picture, rows top-down, 0x00RRGGBB.
  std::vector<uint32_t> ReadPixels() const;

 private:
  void OpenIn(const char* what);
  void RequireBinding() const;
  const OrvoViewDriver& Driver() const;

  AAX_IEffectGUI* binding_ = nullptr;
  class HostViewContainer* container_ = nullptr;
  OrvoNativeView view_{};
  std::string display_;
  int width_ = 0;
  int height_ = 0;
};

}  // namespace orvo_host
