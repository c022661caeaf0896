// The editor's controls: pictures, film-strip knobs, switches, invisible click areas and text.
//
// Lifecycle: the editor layout builds a control and attaches it to the graphics core (IGraphics), which owns
// it from then on, records its list position and deletes it with itself.
//
// Threads. Drawing, cleaning and the mouse and key handlers run on the editor window's thread without a
// lock. ApplyPluginValue (and so the value, the double-click default and the two redraw flags) is also
// written on the host's parameter thread, under the plug-in's lock, while the window thread reads and writes
// the same fields. Those four fields are atomics: every read and write is whole and visible to the other
// thread, and the window thread's redraw check never blocks on the plug-in's lock (which a rendering block
// holds for its whole length). A gesture and a host change arriving together end with one of the two values,
// which is the same outcome the lock would give. Everything else is touched by the window thread only (or
// before the editor is attached).
#pragma once

#include <atomic>
#include <deque>
#include <string>

#include "editor/editor_types.h"

class IPlugBase;
class IGraphics;

class IControl {
 public:
  IControl(IPlugBase* plugin, const ControlRect& rect, int32_t paramIndex, BlendSpec blend);
  IControl(const IControl&) = delete;
  IControl& operator=(const IControl&) = delete;

  // Virtual operations in their fixed slot order (see framework/iplug_base.h).
  virtual ~IControl() = default;
  virtual void HandleMouseDown(int32_t x, int32_t y, const MouseMods& mods);
  virtual void HandleMouseUp(int32_t x, int32_t y, const MouseMods& mods);
  virtual void HandleMouseDrag(int32_t x, int32_t y, int32_t dx, int32_t dy, const MouseMods& mods);
  virtual void HandleDoubleClick(int32_t x, int32_t y, const MouseMods& mods);
  virtual void HandleWheel(int32_t x, int32_t y, const MouseMods& mods, int32_t notches);
  virtual bool HandleKey(int32_t x, int32_t y, int32_t key);
  virtual void HandleHover(int32_t x, int32_t y, const MouseMods& mods);
  virtual void HandleLeave();
  virtual bool Render(IGraphics* graphics) = 0;
  virtual void ScaleText(double factor);
  virtual void ApplyPluginValue(double v);
  virtual void ApplyUserValue(double v);
  virtual void ApplyUserText(const char* text);
  virtual void SetHidden(bool h);
  virtual void SetGreyed(bool g);
  virtual bool HitTest(int32_t x, int32_t y);
  virtual void MarkDirty(bool notify);
  virtual void MarkClean();
  virtual bool NeedsRedraw();
  virtual void SpareHook20();
  virtual void ApplyAuxValue(int32_t entry, double v);
  virtual void MoveTo(int32_t x, int32_t y);

  // Sets the two redraw flags and nothing else: the value is left to whoever last stored it.
  void MarkForRedraw();
  void PromptValueEntry();
  int32_t FindAuxParam(int32_t paramIndex) const;
  // Makes the control follow a further parameter; entries are added before the editor is attached.
  void AddAuxParam(int32_t paramIndex);

  double Value() const { return value.load(std::memory_order_relaxed); }
  // Only the window thread sets values this way (layouts and tests); the host path is ApplyPluginValue.
  void SetValue(double v) { value.store(v, std::memory_order_relaxed); }
  double DefaultValue() const { return defaultValue.load(std::memory_order_relaxed); }
  double AuxValue(int32_t entry) const;
  int32_t ParamIndex() const { return paramIndex; }
  int32_t ListIndex() const { return listIndex; }
  void SetListIndex(int32_t index) { listIndex = index; }
  const ControlRect& DrawRect() const { return drawRect; }
  const ControlRect& HitRect() const { return hitRect; }
  void SetHitRect(const ControlRect& r) { hitRect = r; }
  const BlendSpec& Blend() const { return blend; }
  bool IsHidden() const { return hidden; }
  bool IsGreyed() const { return greyed; }
  bool IsDirty() const { return dirty.load(); }
  bool IsRedrawPending() const { return redrawPending.load(); }
  bool PromptDisabled() const { return promptDisabled; }
  void SetPromptDisabled(bool disabled) { promptDisabled = disabled; }
  bool DoubleClickAsClick() const { return doubleClickAsClick; }
  void SetDoubleClickAsClick(bool on) { doubleClickAsClick = on; }
  bool HoverWhenGreyed() const { return hoverWhenGreyed; }
  void SetClampRange(double low, double high) {
    clampLow = low;
    clampHigh = high;
  }
  const TextStyle& Style() const { return textStyle; }
  void SetValueDisplay(class ITextControl* display) { valueDisplay = display; }
  void SetNameDisplay(class ITextControl* display) { nameDisplay = display; }
  const std::string& Tooltip() const { return tooltip; }
  void SetTooltip(const char* text) { tooltip = text != nullptr ? text : ""; }

 protected:
  struct AuxParam {
    explicit AuxParam(int32_t index) : paramIndex(index) {}
    std::atomic<double> value{0.0};
    int32_t paramIndex;
  };

  // The plug-in's graphics core, or none before attaching.
  IGraphics* Graphics() const;
  // Sets the value without telling anyone; the caller marks the control dirty.
  void StoreValue(double v) { value.store(v, std::memory_order_relaxed); }
  void SetRedrawPending() { redrawPending.store(true); }
  double Clamp(double v) const;

  int32_t entryCharLimit = 7;  // for the value entry box, which every control of this editor keeps disabled
  TextStyle textStyle;
  IPlugBase* plugin;
  ControlRect drawRect;
  ControlRect hitRect;
  int32_t paramIndex;
  int32_t listIndex = 0;
  std::deque<AuxParam> auxParams;  // a deque: entries hold atomics, which never move
  std::atomic<double> value{0.0};
  std::atomic<double> defaultValue{-1.0};  // negative: not known yet
  double clampLow = 0.0;
  double clampHigh = 1.0;
  std::atomic<bool> dirty{true};
  bool hidden = false;
  bool greyed = false;
  std::atomic<bool> redrawPending{false};
  bool promptDisabled = true;
  bool doubleClickAsClick = false;
  bool hoverWhenGreyed = false;
  BlendSpec blend;
  class ITextControl* valueDisplay = nullptr;
  class ITextControl* nameDisplay = nullptr;
  std::string tooltip;
};

// Shows one frame of a film strip chosen by the value. A control whose strip is missing (its image could not
// be loaded) keeps its place but draws nothing.
class IBitmapControl : public IControl {
 public:
  IBitmapControl(IPlugBase* plugin, int32_t x, int32_t y, int32_t paramIndex, const FrameStrip* strip,
                 int32_t blendMethod);
  bool Render(IGraphics* graphics) override;
  const FrameStrip* Strip() const { return strip; }
  // Frame number (from 1) for the current value; frame 1 for strips of fewer than two frames.
  int32_t CurrentFrame() const;

 protected:
  const FrameStrip* strip;
};

// A multi-position switch: every press steps one frame on and wraps after the last.
class ISwitchControl : public IBitmapControl {
 public:
  using IBitmapControl::IBitmapControl;
  void HandleMouseDown(int32_t x, int32_t y, const MouseMods& mods) override;
  void HandleDoubleClick(int32_t x, int32_t y, const MouseMods& mods) override;
};

// A click area that toggles its parameter and draws nothing.
class IInvisibleSwitchControl : public IControl {
 public:
  IInvisibleSwitchControl(IPlugBase* plugin, const ControlRect& rect, int32_t paramIndex);
  void HandleMouseDown(int32_t x, int32_t y, const MouseMods& mods) override;
  bool Render(IGraphics*) override { return true; }
};

enum KnobDirection : int32_t { kKnobVertical = 0, kKnobHorizontal = 1 };

// Turns mouse drags and wheel notches into value changes. gearing is how many hit-rectangle extents of
// mouse travel cover the whole range; shift or control makes the knob ten times finer.
class IKnobControl : public IControl {
 public:
  IKnobControl(IPlugBase* plugin, const ControlRect& rect, int32_t paramIndex, int32_t direction,
               double gearing);
  void HandleMouseDrag(int32_t x, int32_t y, int32_t dx, int32_t dy, const MouseMods& mods) override;
  void HandleWheel(int32_t x, int32_t y, const MouseMods& mods, int32_t notches) override;

 protected:
  int32_t direction;
  double gearing;
};

class IKnobMultiControl : public IKnobControl {
 public:
  IKnobMultiControl(IPlugBase* plugin, int32_t x, int32_t y, int32_t paramIndex, const FrameStrip* strip,
                    int32_t direction, double gearing);
  bool Render(IGraphics* graphics) override;
  const FrameStrip* Strip() const { return strip; }
  int32_t CurrentFrame() const;

 protected:
  const FrameStrip* strip;
};

class ITextControl : public IControl {
 public:
  ITextControl(IPlugBase* plugin, const ControlRect& rect, const TextStyle& style, const char* text);
  bool Render(IGraphics* graphics) override;
  void ScaleText(double factor) override;
  void SetDisplayText(const char* text);
  const std::string& Text() const { return text; }

 protected:
  std::string text;
  TextStyle baseStyle;
};
