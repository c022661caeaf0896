/*
 * Makes an X11TopWindow of the editor's size and opens the view inside it by that window's id and
 * display name; both queries pass straight through to it.
 */
#include "desktop/x11_top_window.h"
#include "host/cli/editor_top_window.h"

namespace orvo_cli {

struct EditorTopWindow::Impl {
  orvo_desktop::X11TopWindow window;
};

EditorTopWindow::EditorTopWindow(orvo_host::EditorView& view, const char* title)
    : impl_(new Impl{orvo_desktop::X11TopWindow("", title, view.Width(), view.Height())}) {
  view.OpenInX11Window(impl_->window.Id(), impl_->window.DisplayName());
}

EditorTopWindow::~EditorTopWindow() = default;

bool EditorTopWindow::CloseRequested() { return impl_->window.CloseRequested(); }

bool EditorTopWindow::DisplayLost() const { return impl_->window.DisplayLost(); }

}  // namespace orvo_cli
