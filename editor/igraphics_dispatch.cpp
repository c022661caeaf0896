// Mouse and key events, in editor coordinates, routed to the control they belong to. A press captures the
// control under the mouse until the release, so drags reach it wherever the mouse goes.
#include <cstdio>

#include "editor/igraphics.h"
#include "framework/iplug_base.h"

int32_t IGraphics::HitTestFromTop(int32_t x, int32_t y, bool acceptHoverWhenGreyed) const {
  for (int32_t i = ControlCount() - 1; i >= 0; --i) {
    IControl* control = controls[static_cast<size_t>(i)].get();
    if (control->IsHidden()) continue;
    if (control->IsGreyed() && !(acceptHoverWhenGreyed && control->HoverWhenGreyed())) continue;
    if (control->HitTest(x, y)) return i;
  }
  return -1;
}

void IGraphics::DispatchMouseDown(int32_t x, int32_t y, const MouseMods& mods) {
  EndPendingEdit();  // a press whose release never came
  captureIndex = -1;
  lastX = lastY = -1;
  const int32_t hit = HitTestFromTop(x, y, false);
  if (hit < 0) return;
  IControl* control = ControlAt(hit);
  captureIndex = hit;
  lastX = x;
  lastY = y;
  const int32_t param = control->ParamIndex();
  if (plugin != nullptr && plugin->ApiCode() == 1 && param >= 0 && mods.right) {
    // The hook for this interface code does nothing in the base.
    captureIndex = lastX = lastY = -1;
    return;
  }
  if (hostView != nullptr) {
    if (param < 0) {
      control->HandleMouseDown(x, y, mods);
      return;
    }
    // The host may claim the click (to show its automation menu, for instance); then the control keeps the
    // capture but sees no press.
    uint32_t mask = 0;
    hostView->GetModifiers(&mask);
    if (mods.shift) mask |= 1;
    if (mods.control) mask |= 8;
    if (mods.alt) mask |= 4;
    if (mods.right) mask |= 16;
    char id[32];
    std::snprintf(id, sizeof id, "%i", static_cast<int>(param + 1));
    if (hostView->ParameterMouseDown(id, mask) == 0) return;
  }
  if (param >= 0 && plugin != nullptr) {
    plugin->BeginHostEdit(param);
    editParam = param;
  }
  control->HandleMouseDown(x, y, mods);
}

void IGraphics::DispatchMouseUp(int32_t x, int32_t y, const MouseMods& mods) {
  const int32_t target = captureIndex >= 0 ? captureIndex : HitTestFromTop(x, y, false);
  IControl* control = ControlAt(target);
  if (control == nullptr) return;
  captureIndex = lastX = lastY = -1;
  control->HandleMouseUp(x, y, mods);
  // Only the edit its press began: a release after a double click, after a click the host claimed or
  // after a press outside the editor has none to end.
  EndPendingEdit();
}

void IGraphics::EndPendingEdit() {
  const int32_t param = editParam;
  editParam = -1;
  if (param >= 0 && plugin != nullptr) plugin->EndHostEdit(param);
}

void IGraphics::EndMouseGesture() {
  captureIndex = lastX = lastY = -1;
  EndPendingEdit();
}

void IGraphics::DispatchMouseDrag(int32_t x, int32_t y, const MouseMods& mods) {
  IControl* control = ControlAt(captureIndex);
  if (control == nullptr || (x == lastX && y == lastY)) return;
  const int32_t dx = x - lastX, dy = y - lastY;
  lastX = x;
  lastY = y;
  control->HandleMouseDrag(x, y, dx, dy, mods);
}

bool IGraphics::DispatchDoubleClick(int32_t x, int32_t y, const MouseMods& mods) {
  captureIndex = lastX = lastY = -1;
  const int32_t hit = HitTestFromTop(x, y, false);
  IControl* control = ControlAt(hit);
  if (control == nullptr) return false;
  if (!control->DoubleClickAsClick()) {
    control->HandleDoubleClick(x, y, mods);
    return false;
  }
  captureIndex = hit;
  lastX = x;
  lastY = y;
  control->HandleMouseDown(x, y, mods);
  return true;
}

void IGraphics::DispatchWheel(int32_t x, int32_t y, const MouseMods& mods, int32_t notches) {
  const int32_t target = captureIndex >= 0 ? captureIndex : HitTestFromTop(x, y, false);
  if (IControl* control = ControlAt(target)) control->HandleWheel(x, y, mods, notches);
}

bool IGraphics::DispatchKey(int32_t x, int32_t y, int32_t key) {
  const int32_t candidate = captureIndex >= 0 ? captureIndex : HitTestFromTop(x, y, false);
  // The background (position 0) does not take keys; the key catcher may.
  if (candidate >= 1) {
    if (IControl* control = ControlAt(candidate)) return control->HandleKey(x, y, key);
  }
  return keyCatcher ? keyCatcher->HandleKey(x, y, key) : false;
}

bool IGraphics::DispatchHover(int32_t x, int32_t y, const MouseMods& mods) {
  if (!hoverTracking) return false;
  const int32_t target = captureIndex >= 0 ? captureIndex : HitTestFromTop(x, y, true);
  IControl* control = ControlAt(target);
  if (control == nullptr || control->IsHidden()) return false;
  lastX = x;
  lastY = y;
  control->HandleHover(x, y, mods);
  if (hoverIndex != target)
    if (IControl* previous = ControlAt(hoverIndex)) previous->HandleLeave();
  hoverIndex = target;
  return true;
}

void IGraphics::DispatchLeave() {
  for (const auto& control : controls) control->HandleLeave();
  hoverIndex = -1;
}
