// The behaviour every control shares: value changes in both directions, redraw flags, hit testing,
// visibility and the value entry prompt.
#include "editor/icontrol.h"

#include <cstddef>

#include "editor/igraphics.h"
#include "framework/iplug_base.h"

IControl::IControl(IPlugBase* owner, const ControlRect& rect, int32_t param, BlendSpec blendSpec)
    : plugin(owner), drawRect(rect), hitRect(rect), paramIndex(param), blend(blendSpec) {}

void IControl::HandleMouseDown(int32_t, int32_t, const MouseMods& mods) {
  if (mods.right) PromptValueEntry();
}

void IControl::HandleMouseUp(int32_t, int32_t, const MouseMods&) {}
void IControl::HandleMouseDrag(int32_t, int32_t, int32_t, int32_t, const MouseMods&) {}

void IControl::HandleDoubleClick(int32_t, int32_t, const MouseMods&) {
  const double fallback = DefaultValue();
  if (!(fallback >= 0.0)) return;
  StoreValue(fallback);
  MarkDirty(true);
}

void IControl::HandleWheel(int32_t, int32_t, const MouseMods&, int32_t) {}
bool IControl::HandleKey(int32_t, int32_t, int32_t) { return false; }
void IControl::HandleHover(int32_t, int32_t, const MouseMods&) {}
void IControl::HandleLeave() {}
void IControl::ScaleText(double) {}

// A NaN on either side counts as a change, so a NaN never sticks: MarkDirty clamps it away.
static bool Differs(double a, double b) { return !(a == b); }

void IControl::ApplyPluginValue(double v) {
  // The first value from the plug-in side becomes the double-click default: the parameter's value when the
  // editor was attached. A control without a parameter (the lamp) is only ever driven by the plug-in, and
  // whatever it first showed is no value a user could ask for.
  if (paramIndex >= 0 && DefaultValue() < 0.0) {
    defaultValue.store(v, std::memory_order_relaxed);
    StoreValue(v);
  }
  if (!Differs(Value(), v)) return;
  StoreValue(v);
  MarkDirty(false);
  SetRedrawPending();
}

void IControl::ApplyUserValue(double v) {
  if (!Differs(Value(), v)) return;
  StoreValue(v);
  MarkDirty(true);
  SetRedrawPending();
}

void IControl::ApplyUserText(const char*) {}

void IControl::SetHidden(bool h) {
  hidden = h;
  SetRedrawPending();
  blend.weight = h ? 0.0f : 1.0f;
  MarkDirty(false);
}

void IControl::SetGreyed(bool g) {
  greyed = g;
  blend.weight = g ? 0.25f : 1.0f;
  MarkDirty(false);
}

bool IControl::HitTest(int32_t x, int32_t y) { return !hitRect.Empty() && hitRect.Contains(x, y); }

void IControl::MarkDirty(bool notify) {
  // Only a value outside the range is written back, and only over the value it was clamped from: a value the
  // host stored on another thread since it was read is never replaced by this older snapshot.
  double v = Value();
  double clamped = Clamp(v);
  while (Differs(clamped, v) && !value.compare_exchange_weak(v, clamped, std::memory_order_relaxed))
    clamped = Clamp(v);
  // redrawPending before dirty: see MarkClean.
  SetRedrawPending();
  dirty.store(true);
  if (paramIndex < 0 || plugin == nullptr) return;
  if (notify) {
    plugin->SetParameterFromGUI(paramIndex, clamped);
    const PluginParam* param = plugin->ParamAt(paramIndex);
    if (param != nullptr && valueDisplay != nullptr) {
      char display[32];
      param->FormatValue(param->Value(), false, display, true);
      valueDisplay->SetDisplayText(display);
    }
    if (param != nullptr && nameDisplay != nullptr) nameDisplay->SetDisplayText(param->Name());
  }
  // Every other control bound to the parameter follows. This one is left out: pushing its own snapshot back
  // to itself could only undo a newer value.
  if (IGraphics* graphics = Graphics()) graphics->PushToControlsExcept(paramIndex, clamped, this);
}

// NaN is not below the low bound, and the smaller of the high bound and NaN is the high bound.
double IControl::Clamp(double v) const { return v < clampLow ? clampLow : (v < clampHigh ? v : clampHigh); }

void IControl::MarkForRedraw() {
  SetRedrawPending();
  dirty.store(true);
}

// dirty becomes what redrawPending was, and redrawPending is cleared. Clearing dirty first and setting it
// again from the pending flag means a change on another thread is never lost: MarkDirty sets the pending
// flag before dirty, so either its dirty lands after ours, or its pending flag is seen by the exchange.
void IControl::MarkClean() {
  dirty.store(false);
  if (redrawPending.exchange(false)) dirty.store(true);
}

bool IControl::NeedsRedraw() { return dirty.load(); }

void IControl::SpareHook20() {}

void IControl::ApplyAuxValue(int32_t entry, double v) {
  if (entry < 0 || entry >= static_cast<int32_t>(auxParams.size())) return;
  AuxParam& aux = auxParams[static_cast<size_t>(entry)];
  if (!Differs(aux.value.load(std::memory_order_relaxed), v)) return;
  aux.value.store(v, std::memory_order_relaxed);
  MarkDirty(false);
  SetRedrawPending();
}

void IControl::MoveTo(int32_t x, int32_t y) {
  drawRect = {x, y, x + drawRect.Width(), y + drawRect.Height()};
  hitRect = drawRect;
}

void IControl::PromptValueEntry() {
  if (paramIndex < 0 || promptDisabled || plugin == nullptr) return;
  PluginParam* param = plugin->ParamAt(paramIndex);
  IGraphics* graphics = Graphics();
  if (param == nullptr || graphics == nullptr) return;
  if (param->ValueTextCount() != 0) {
    graphics->RequestValueEntry(this, param, drawRect);
  } else {
    // The entry box is centred on the control, computed in single precision.
    const float cx = static_cast<float>(drawRect.left + drawRect.right) * 0.5f;
    const float cy = static_cast<float>(drawRect.top + drawRect.bottom) * 0.5f;
    const float hw = static_cast<float>(drawRect.right - drawRect.left) * 0.5f;
    const float hh = static_cast<float>(drawRect.bottom - drawRect.top) * 0.5f;
    const int32_t x = static_cast<int32_t>(cx), y = static_cast<int32_t>(cy);
    const int32_t w = static_cast<int32_t>(hw), h = static_cast<int32_t>(hh);
    graphics->RequestValueEntry(this, param, {x - w, y - h, x + w, y + h});
  }
  SetRedrawPending();
}

int32_t IControl::FindAuxParam(int32_t index) const {
  for (size_t i = 0; i < auxParams.size(); ++i)
    if (auxParams[i].paramIndex == index) return static_cast<int32_t>(i);
  return -1;
}

void IControl::AddAuxParam(int32_t index) { auxParams.emplace_back(index); }

double IControl::AuxValue(int32_t entry) const {
  if (entry < 0 || entry >= static_cast<int32_t>(auxParams.size())) return 0.0;
  return auxParams[static_cast<size_t>(entry)].value.load(std::memory_order_relaxed);
}

IGraphics* IControl::Graphics() const { return plugin != nullptr ? plugin->Editor() : nullptr; }
