// A headless view of the given size at a place on the headless screen, as a host hands it to the editor.
#pragma once

#include "platform/orvo_native_view.h"

inline OrvoNativeView MakeHeadlessView(int32_t width, int32_t height, int32_t screenX = 0,
                                       int32_t screenY = 0) {
  OrvoNativeView view{};
  view.magic = ORVO_NATIVE_VIEW_MAGIC;
  view.kind = ORVO_VIEW_HEADLESS;
  view.width = width;
  view.height = height;
  view.screenX = screenX;
  view.screenY = screenY;
  return view;
}
