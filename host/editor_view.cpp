/*
 * Connects the host to an effect instance's editor. The constructor finds creation procedure 1,
 * queries the object it creates for the editor interface, initialises that with the instance's
 * controller, and reads the view size. The input, clock and pixel methods forward to the driver
 * that an open view publishes. The destructor closes the view, then uninitialises and releases the
 * binding.
 */
#include "host/editor_view.h"

#include <cmath>

#include "host/host_internal.h"

namespace orvo_host {

EditorView::EditorView(EffectInstance& effect) {
  EffectInstance::Impl& instance = *effect.impl_;
  const HostEffectDescriptor& description = instance.module.Effect();
  // Only the creation procedure registered under key 1 is used for the editor.
  auto creator = description.creationProcs.find(1);
  if (creator == description.creationProcs.end())
    throw HostError("the module registers no editor creation procedure");
  AAX_IUnknown* created = creator->second();
  if (!created) throw HostError("the module failed to create an editor binding");
  void* out = nullptr;
  const AAX_Result queried = created->QueryInterface(aax_uid::kEffectGUI, &out);
  // The created object is released here; from now on the binding is held only through the queried
  // pointer, which the destructor releases.
  created->Release();
  if (queried != aax_status::kOk || !out)
    throw HostError("the module's editor binding has no editor interface");
  binding_ = static_cast<AAX_IEffectGUI*>(out);
  const AAX_Result result = binding_->Initialise(instance.controller.get());
  if (result != aax_status::kOk) {
    // The constructor throws, so the destructor never runs; the binding must be released here.
    binding_->Release();
    throw HostError("the module failed to initialise its editor binding (status " + std::to_string(result) +
                    ")");
  }
  AAX_Point size{0.0f, 0.0f};
  binding_->ViewSize(&size);
  // The size is rounded to the nearest pixel; the headless view is opened at these dimensions.
  width_ = static_cast<int>(std::lround(size.horizontal));
  height_ = static_cast<int>(std::lround(size.vertical));
}

EditorView::~EditorView() {
  // After ReleaseBindingWhileOpen the binding and container are already gone, so nothing remains
  // to undo.
  if (binding_ == nullptr) return;
  Close();
  binding_->Uninitialise();
  binding_->Release();
}

void EditorView::OfferContainerWithoutView() {
  if (binding_ == nullptr) return;
  auto* blind = new HostViewContainer(nullptr);
  // The new container is handed over before the old one is released, so the binding is never left
  // pointing at a released container.
  binding_->SetViewContainer(blind);
  if (container_ != nullptr) container_->Release();
  container_ = blind;
}

void EditorView::ReleaseBindingWhileOpen() {
  if (binding_ == nullptr) return;
  binding_->Release();
  binding_ = nullptr;
  if (container_ != nullptr) container_->Release();
  container_ = nullptr;
}

void EditorView::RequireBinding() const {
  if (binding_ == nullptr) throw HostError("the editor binding has been released");
}

const OrvoViewDriver& EditorView::Driver() const {
  if (!IsOpen()) throw HostError("the editor is not open");
  return *view_.driver;
}

int32_t EditorView::Pump() { return IsOpen() ? view_.driver->Pump(view_.driverContext) : -1; }

void EditorView::MouseMove(int x, int y) { Driver().MouseMove(view_.driverContext, x, y); }
void EditorView::MouseButton(int button, bool down, int x, int y) {
  Driver().MouseButton(view_.driverContext, button, down ? 1 : 0, x, y);
}
void EditorView::Wheel(int x, int y, int delta) { Driver().Wheel(view_.driverContext, x, y, delta); }
void EditorView::Key(uint32_t virtualKey, bool down) {
  Driver().Key(view_.driverContext, virtualKey, down ? 1 : 0);
}
void EditorView::Advance(uint32_t ms) { Driver().Advance(view_.driverContext, ms); }

std::vector<uint32_t> EditorView::ReadPixels() const {
  // One 32-bit value per pixel, with the rows packed so that the stride equals the width.
  std::vector<uint32_t> pixels(static_cast<size_t>(width_) * height_);
  if (!Driver().ReadPixels(view_.driverContext, pixels.data(), width_, height_, width_))
    throw HostError("the editor's view could not be read");
  for (uint32_t& p : pixels) p &= 0xFFFFFF;  // the byte above the colour is not part of the picture
  return pixels;
}

}  // namespace orvo_host
