// The concrete controls: film-strip pictures, switches, the invisible switch, knobs and text.
#include <cmath>

#include "editor/icontrol.h"
#include "editor/igraphics.h"

namespace {

// The rectangle of a strip-based control: one frame's size at (x, y). A missing strip gives a rectangle of
// no size at (x, y), so the control keeps its place but is never hit or drawn.
ControlRect StripRect(int32_t x, int32_t y, const FrameStrip* strip) {
  if (strip == nullptr) return {x, y, x, y};
  return {x, y, x + strip->FrameWidth(), y + strip->FrameHeight()};
}

// Frames are numbered from 1; value 0 shows the first, value 1 the last.
int32_t FrameForValue(const FrameStrip* strip, double value) {
  const int32_t frames = strip != nullptr ? strip->frames : 1;
  if (frames < 2) return 1;
  const double position = static_cast<double>(frames - 1) * value + 0.5;
  // A value outside 0..1 (or NaN) lands on the nearest end rather than outside the strip.
  if (!(position >= 0.0)) return 1;
  if (position >= static_cast<double>(frames)) return frames;
  const int32_t frame = static_cast<int32_t>(std::trunc(position)) + 1;
  return frame > frames ? frames : frame;
}

}  // namespace

IBitmapControl::IBitmapControl(IPlugBase* plugin, int32_t x, int32_t y, int32_t paramIndex,
                               const FrameStrip* frameStrip, int32_t blendMethod)
    : IControl(plugin, StripRect(x, y, frameStrip), paramIndex, {blendMethod, 1.0f}), strip(frameStrip) {}

int32_t IBitmapControl::CurrentFrame() const { return FrameForValue(strip, Value()); }

bool IBitmapControl::Render(IGraphics* graphics) {
  if (strip == nullptr) return true;
  return graphics->DrawFrame(strip, drawRect, CurrentFrame(), &blend);
}

void ISwitchControl::HandleMouseDown(int32_t, int32_t, const MouseMods&) {
  const int32_t frames = strip != nullptr ? strip->frames : 1;
  const double step = frames > 1 ? 1.0 / static_cast<double>(frames - 1) : 1.0;
  double next = Value() + step;
  if (next > 1.001) next = 0.0;
  StoreValue(next);
  MarkDirty(true);
}

// A double click arrives after the press of its first click, so it counts as the second press.
void ISwitchControl::HandleDoubleClick(int32_t x, int32_t y, const MouseMods& mods) {
  HandleMouseDown(x, y, mods);
}

IInvisibleSwitchControl::IInvisibleSwitchControl(IPlugBase* plugin, const ControlRect& rect,
                                                 int32_t paramIndex)
    : IControl(plugin, rect, paramIndex, {kBlendCopy, 1.0f}) {
  promptDisabled = true;
}

void IInvisibleSwitchControl::HandleMouseDown(int32_t, int32_t, const MouseMods&) {
  StoreValue(Value() < 0.5 ? 1.0 : 0.0);
  MarkDirty(true);
}

IKnobControl::IKnobControl(IPlugBase* plugin, const ControlRect& rect, int32_t paramIndex,
                           int32_t dragDirection, double knobGearing)
    : IControl(plugin, rect, paramIndex, {kBlendAlphaOver, 1.0f}),
      direction(dragDirection),
      gearing(knobGearing) {}

void IKnobControl::HandleMouseDrag(int32_t, int32_t, int32_t dx, int32_t dy, const MouseMods& mods) {
  double g = gearing;
  if (mods.shift || mods.control) g *= 10.0;
  // Vertical: the extent is negative, so moving the mouse up (dy < 0) raises the value.
  const double change = direction == kKnobVertical
                            ? static_cast<double>(dy) / static_cast<double>(hitRect.top - hitRect.bottom) / g
                            : static_cast<double>(dx) / static_cast<double>(hitRect.right - hitRect.left) / g;
  // A knob without extent or gearing has no defined step; it stays where it is.
  if (!std::isfinite(change)) return;
  StoreValue(Value() + change);
  MarkDirty(true);
}

void IKnobControl::HandleWheel(int32_t, int32_t, const MouseMods& mods, int32_t notches) {
  const double perNotch = mods.shift || mods.control ? 0.001 : 0.01;
  StoreValue(Value() + static_cast<double>(notches) * perNotch);
  MarkDirty(true);
}

IKnobMultiControl::IKnobMultiControl(IPlugBase* plugin, int32_t x, int32_t y, int32_t paramIndex,
                                     const FrameStrip* frameStrip, int32_t direction, double gearing)
    : IKnobControl(plugin, StripRect(x, y, frameStrip), paramIndex, direction, gearing), strip(frameStrip) {}

int32_t IKnobMultiControl::CurrentFrame() const { return FrameForValue(strip, Value()); }

bool IKnobMultiControl::Render(IGraphics* graphics) {
  if (strip == nullptr) return true;
  return graphics->DrawFrame(strip, drawRect, CurrentFrame(), &blend);
}

ITextControl::ITextControl(IPlugBase* plugin, const ControlRect& rect, const TextStyle& style,
                           const char* initial)
    : IControl(plugin, rect, -1, {kBlendAlphaOver, 1.0f}),
      text(initial != nullptr ? initial : ""),
      baseStyle(style) {
  textStyle = style;
  ScaleText(1.0);
}

bool ITextControl::Render(IGraphics* graphics) {
  if (text.empty()) return true;
  return graphics->DrawStyledText(textStyle, text.c_str(), drawRect);
}

// Keeps everything of the current style but the size; the new size needs a new font.
void ITextControl::ScaleText(double factor) {
  TextStyle scaled = textStyle;
  scaled.size = static_cast<int32_t>(std::trunc(static_cast<double>(baseStyle.size) * factor));
  scaled.cachedFont = nullptr;
  textStyle = scaled;
}

void ITextControl::SetDisplayText(const char* newText) {
  const char* next = newText != nullptr ? newText : "";
  if (text == next) return;
  MarkDirty(false);
  text = next;
}
