// The native view that a host hands to the editor on Linux, where no system window type exists to share.
// Plain C layout and header only: the host fills one in and passes its address wherever a host would pass
// its own window handle (the view container's native view); the module's window layer reads it and, once a
// window lives inside the view, publishes the calls through which the host drives that view. Host and module
// share nothing else, so the struct carries everything across the boundary.
//
// Lifecycle: the host keeps the struct alive and unchanged (apart from what the module writes) for as long
// as an editor window is open in it. When the first window opens inside the view the module sets `driver`
// and `driverContext`; when the last one goes it sets them back to null, so a host never calls into a
// module whose windows are gone. All calls through the driver are made on the host's interface thread, the
// thread that opened the editor: every message and timer tick of the view's windows then runs on it.
#pragma once

#include <stdint.h>

// "OrVw": tells a native view apart from any other pointer handed over as a parent.
#define ORVO_NATIVE_VIEW_MAGIC 0x4F725677u
#define ORVO_VIEW_X11 1u       // a real X11 window of the host: windows open as its children
#define ORVO_VIEW_HEADLESS 2u  // an in-process screen area: input is posted, time stepped, pixels read
#define ORVO_VIEW_DRIVER_VERSION 1u

// Mouse buttons for OrvoViewDriver::MouseButton.
#define ORVO_BUTTON_LEFT 0
#define ORVO_BUTTON_RIGHT 1
#define ORVO_BUTTON_MIDDLE 2

struct OrvoViewDriver;

struct OrvoNativeView {
  uint32_t magic;  // ORVO_NATIVE_VIEW_MAGIC
  uint32_t kind;   // ORVO_VIEW_X11 or ORVO_VIEW_HEADLESS
  // X11: the parent window's id and the display it lives on (null: the DISPLAY environment variable).
  uint32_t x11Window;
  const char* x11Display;
  // Headless: the view's size and the position of its top-left corner on the headless screen.
  int32_t width;
  int32_t height;
  int32_t screenX;
  int32_t screenY;
  // Optional, set by the host: messages that the module's windows send to the host's window (keys that no
  // control took go to the top-level window, as on other systems). Called on the sending thread.
  intptr_t (*hostMessage)(void* hostContext, uint32_t message, uintptr_t wParam, intptr_t lParam);
  void* hostContext;
  // Written by the module (see above); read-only for the host.
  const struct OrvoViewDriver* driver;
  void* driverContext;
};

// How the host drives the windows inside a view. Every entry takes the view's driverContext.
struct OrvoViewDriver {
  uint32_t version;  // ORVO_VIEW_DRIVER_VERSION
  // Delivers pending display events and due timers to the view's windows, and paints what is invalid.
  // Returns the milliseconds until the next timer is due (-1: none), so an idle loop knows how long it may
  // sleep. A host calls it from its interface thread at least every few milliseconds (an idle callback);
  // for X11 views this is the only way events arrive. Returns -2 once the display has gone away.
  int32_t (*Pump)(void* context);
  // Headless views only (they do nothing on X11 views). Positions are in view coordinates. Each call
  // dispatches the resulting messages before it returns, on the calling thread.
  void (*MouseMove)(void* context, int32_t x, int32_t y);
  void (*MouseButton)(void* context, int32_t button, int32_t down, int32_t x, int32_t y);
  void (*Wheel)(void* context, int32_t x, int32_t y, int32_t delta);  // delta: 120 per notch, + is away
  void (*Key)(void* context, uint32_t virtualKey, int32_t down);      // shift, control, alt set modifiers
  void (*Leave)(void* context);                                       // the pointer left the view
  // Steps the view's clock by ms: every timer due on the way fires (in order), then invalid areas paint.
  void (*Advance)(void* context, uint32_t ms);
  // Copies the view's presented pixels (0x00RRGGBB, rows top-down, stride in pixels) into out; pixels no
  // window covers are 0. Returns 1, or 0 when the size or stride does not fit the view.
  int32_t (*ReadPixels)(void* context, uint32_t* out, int32_t width, int32_t height, int32_t stride);
};
