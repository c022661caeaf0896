// A top-level desktop window for the editor outside a host's view: the one `orvo-host edit` and
// `play --edit` open, and the one the LV2 interface opens when its host does not embed it. A plain X11
// window of the editor's size, titled, not resizable, whose close button its owner hears about; the editor's
// own window lives inside it and is the module's business.
//
// Threads: one thread (the host's interface thread) makes, polls and destroys it.
#pragma once

#include <cstdint>
#include <string>

struct xcb_connection_t;

namespace orvo_desktop {

class X11TopWindow {
 public:
  // Connects to the display named by displayName (empty: $DISPLAY) and maps the window. Throws a
  // std::runtime_error naming the display when there is none to connect to.
  X11TopWindow(const std::string& displayName, const char* title, int width, int height);
  ~X11TopWindow();
  X11TopWindow(const X11TopWindow&) = delete;
  X11TopWindow& operator=(const X11TopWindow&) = delete;

  uint32_t Id() const { return window_; }
  // The display name to hand to the module ("" for $DISPLAY).
  const std::string& DisplayName() const { return displayName_; }
  // Reads pending events without waiting; true once the window manager asked to close the window, the
  // window was destroyed, or the connection to the display was lost.
  bool CloseRequested();
  // True once the connection to the display was lost (the server went away), which CloseRequested also
  // reports; the command must not take that for the user closing the window.
  bool DisplayLost() const { return lost_; }

 private:
  std::string displayName_;
  xcb_connection_t* connection_ = nullptr;
  uint32_t window_ = 0;
  uint32_t deleteAtom_ = 0;
  bool closed_ = false;
  bool lost_ = false;
};

}  // namespace orvo_desktop
