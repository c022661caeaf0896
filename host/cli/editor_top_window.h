// The top-level window `orvo-host edit` shows the editor in: a window of the system's (X11 on Linux, a
// Windows window on Windows) of the editor's size, titled, not resizable, whose close button the host hears
// about. The editor's own window lives inside it and is the module's business.
//
// Threads: one thread (the host's interface thread) makes, polls and destroys it.
#pragma once

#include <memory>

#include "host/editor_view.h"

namespace orvo_cli {

class EditorTopWindow {
 public:
  // Makes and shows the window and opens the view in it. Throws a ProcessingError when there is no display.
  EditorTopWindow(orvo_host::EditorView& view, const char* title);
  ~EditorTopWindow();
  EditorTopWindow(const EditorTopWindow&) = delete;
  EditorTopWindow& operator=(const EditorTopWindow&) = delete;

  // Reads pending events without waiting; true once the user asked to close the window, the window was
  // destroyed, or the display was lost.
  bool CloseRequested();
  // True once the connection to the display was lost (an X server that went away), which CloseRequested
  // also reports; the command must not take that for the user closing the window.
  bool DisplayLost() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace orvo_cli
