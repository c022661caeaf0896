// The views the host gives the editor, and opening the editor of an instance in one.
#include <stdexcept>

#include "host/host_internal.h"

namespace orvo_host {

EditorView::EditorView() {
  view_.magic = ORVO_NATIVE_VIEW_MAGIC;
  view_.hostContext = this;
  view_.hostMessage = [](void* context, uint32_t message, uintptr_t wParam, intptr_t lParam) -> intptr_t {
    static_cast<EditorView*>(context)->hostMessages_.push_back(HostMessage{message, wParam, lParam});
    return 0;
  };
}

EditorView::~EditorView() = default;

std::unique_ptr<EditorView> EditorView::Headless(int width, int height, int screenX, int screenY) {
  if (width <= 0 || height <= 0 || width > 16384 || height > 16384)
    throw HostError("a headless view of " + std::to_string(width) + " x " + std::to_string(height) +
                    " pixels is out of range (1 .. 16384 each way)");
  std::unique_ptr<EditorView> view(new EditorView());
  view->view_.kind = ORVO_VIEW_HEADLESS;
  view->view_.width = width;
  view->view_.height = height;
  view->view_.screenX = screenX;
  view->view_.screenY = screenY;
  return view;
}

std::unique_ptr<EditorView> EditorView::X11(uint32_t window, const std::string& display) {
  if (window == 0) throw HostError("X11 window id 0 names no window (expected the id of an existing window)");
  std::unique_ptr<EditorView> view(new EditorView());
  view->view_.kind = ORVO_VIEW_X11;
  view->view_.x11Window = window;
  view->display_ = display;
  view->view_.x11Display = view->display_.empty() ? nullptr : view->display_.c_str();
  return view;
}

int EditorView::Pump() { return view_.driver ? view_.driver->Pump(view_.driverContext) : -1; }

void EditorView::MouseMove(int x, int y) {
  if (view_.driver) view_.driver->MouseMove(view_.driverContext, x, y);
}

void EditorView::MouseButton(int button, bool down, int x, int y) {
  if (view_.driver) view_.driver->MouseButton(view_.driverContext, button, down ? 1 : 0, x, y);
}

void EditorView::Click(int x, int y) {
  MouseButton(ORVO_BUTTON_LEFT, true, x, y);
  MouseButton(ORVO_BUTTON_LEFT, false, x, y);
}

void EditorView::Wheel(int x, int y, int delta) {
  if (view_.driver) view_.driver->Wheel(view_.driverContext, x, y, delta);
}

void EditorView::Key(uint32_t virtualKey, bool down) {
  if (view_.driver) view_.driver->Key(view_.driverContext, virtualKey, down ? 1 : 0);
}

void EditorView::Leave() {
  if (view_.driver) view_.driver->Leave(view_.driverContext);
}

void EditorView::Advance(uint32_t ms) {
  if (view_.driver) view_.driver->Advance(view_.driverContext, ms);
}

std::vector<uint32_t> EditorView::Pixels() const {
  if (!view_.driver || view_.kind != ORVO_VIEW_HEADLESS) return {};
  std::vector<uint32_t> pixels(static_cast<size_t>(view_.width) * static_cast<size_t>(view_.height));
  if (!view_.driver->ReadPixels(view_.driverContext, pixels.data(), view_.width, view_.height, view_.width))
    return {};
  return pixels;
}

struct EditorSession::Impl {
  Ref<AAX_IEffectGUI> gui;
  Ref<HostViewContainer> container;
  ~Impl() {
    if (!gui) return;
    gui->SetViewContainer(nullptr);
    gui->Uninitialise();
  }
};

EditorSession::EditorSession(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
EditorSession::~EditorSession() = default;

std::pair<int, int> EditorSession::ViewSize() const {
  AAX_Point size{0.0f, 0.0f};
  if (impl_->gui->ViewSize(&size) != aax_status::kOk) return {0, 0};
  return {static_cast<int>(size.horizontal), static_cast<int>(size.vertical)};
}

std::vector<std::string> EditorSession::ParameterMouseDowns() const { return impl_->container->mouseDowns; }

std::unique_ptr<EditorSession> EffectInstance::OpenEditor(EditorView& view) {
  const HostEffectDescriptor& effect = impl_->module.Effect();
  auto creator = effect.creationProcs.find(1);
  if (creator == effect.creationProcs.end())
    throw HostError("the module registers no editor creation procedure");
  AAX_IUnknown* created = creator->second();
  if (!created) throw HostError("the module failed to create its editor binding");
  auto impl = std::make_unique<EditorSession::Impl>();
  impl->gui = Query<AAX_IEffectGUI>(created, aax_uid::kEffectGUI);
  created->Release();
  if (!impl->gui) throw HostError("the module's editor binding has no editor interface");
  const AAX_Result result = impl->gui->Initialise(impl_->controller.get());
  if (result != aax_status::kOk) {
    impl->gui = Ref<AAX_IEffectGUI>();
    throw HostError("the module's editor binding failed to initialise (status " + std::to_string(result) +
                    ")");
  }
  impl->container = Ref<HostViewContainer>(new HostViewContainer(view.NativeView()));
  impl->gui->SetViewContainer(impl->container.get());
  return std::unique_ptr<EditorSession>(new EditorSession(std::move(impl)));
}

}  // namespace orvo_host
