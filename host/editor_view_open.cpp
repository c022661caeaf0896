// Opening the view on Linux: the module's window layer drives the view and publishes its driver in it.
#include "host/editor_view.h"
#include "host/host_internal.h"

namespace orvo_host {

void EditorView::OpenHeadless() {
  RequireBinding();
  Close();
  // The view is reset first, so nothing from an earlier open, such as its driver, survives into
  // this one.
  view_ = OrvoNativeView{};
  view_.magic = ORVO_NATIVE_VIEW_MAGIC;
  view_.kind = ORVO_VIEW_HEADLESS;
  view_.width = width_;
  view_.height = height_;
  OpenIn("a headless view");
}

void EditorView::OpenInX11Window(uint32_t window, const std::string& display) {
  RequireBinding();
  Close();
  display_ = display;
  view_ = OrvoNativeView{};
  view_.magic = ORVO_NATIVE_VIEW_MAGIC;
  view_.kind = ORVO_VIEW_X11;
  view_.x11Window = window;
  // An empty display passes null; otherwise the pointer refers to the display_ member, so it stays
  // valid as long as this object does.
  view_.x11Display = display_.empty() ? nullptr : display_.c_str();
  OpenIn("the X11 window");
}

void EditorView::OpenIn(const char* what) {
  container_ = new HostViewContainer(&view_);
  binding_->SetViewContainer(container_);
  // IsOpen tests the driver, which is set in view_ during SetViewContainer only when the editor's
  // window came up.
  if (!IsOpen()) {
    Close();
    throw HostError(std::string("the editor did not open in ") + what);
  }
}

void EditorView::Close() {
  if (container_ == nullptr) return;
  // Detaching before the release means the binding never holds a container that has been released.
  if (binding_ != nullptr) binding_->SetViewContainer(nullptr);
  container_->Release();
  container_ = nullptr;
}

}  // namespace orvo_host
