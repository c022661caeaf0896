// The graphics core's control list, strips, drawing into the back buffer and the redraw cycle.
#include "editor/igraphics.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "editor/graphics_caches.h"
#include "framework/editor_seam.h"
#include "framework/iplug_base.h"
#include "raster/blit.h"

namespace {

// The seam's entries in order: build the back buffer, push a parameter value, apply a value to one
// control by list index, resize the host view, and delete the editor. Resizing reports false when
// no host view is attached.
const EditorSeam graphicsSeam = {
    [](IGraphics& editor) { editor.PrepareBackBuffer(); },
    [](IGraphics& editor, int32_t paramIndex, double value, bool normalised) {
      editor.PushParameterToControls(paramIndex, value, normalised);
    },
    [](IGraphics& editor, int32_t controlIndex, double value) {
      // ControlAt yields null for an index outside the list, so a stale index is ignored.
      // ApplyPluginValue marks the control without notifying, so nothing is sent back to the
      // plug-in.
      if (IControl* control = editor.ControlAt(controlIndex)) control->ApplyPluginValue(value);
    },
    [](IGraphics& editor, int32_t width, int32_t height) {
      if (editor.HostView() == nullptr) return false;
      // SetViewSize takes the vertical extent first, so height is passed before width.
      editor.HostView()->SetViewSize(static_cast<float>(height), static_cast<float>(width));
      return true;
    },
    [](IGraphics* editor) { delete editor; },
};

}  // namespace

// A rate of 0 or below falls back to 60. Every construction installs the same seam table.
IGraphics::IGraphics(IPlugBase* owner, int32_t w, int32_t h, int32_t rate)
    : plugin(owner), width(w), height(h), fps(rate > 0 ? rate : 60) {
  InitializeCriticalSection(&lock);
  // The plug-in base reaches every editor through this seam.
  InstallEditorSeam(&graphicsSeam);
}

IGraphics::~IGraphics() {
  keyCatcher.reset();
  while (!controls.empty()) controls.pop_back();
  backBuffer.reset();
  DeleteCriticalSection(&lock);
}

// The graphics core takes ownership. Renumber gives the new control the last index, which is
// returned.
int32_t IGraphics::AppendControl(IControl* control) {
  controls.emplace_back(control);
  Renumber();
  return control->ListIndex();
}

void IGraphics::Renumber() {
  for (size_t i = 0; i < controls.size(); ++i) controls[i]->SetListIndex(static_cast<int32_t>(i));
}

IControl* IGraphics::ControlAt(int32_t index) const {
  return index >= 0 && index < ControlCount() ? controls[static_cast<size_t>(index)].get() : nullptr;
}

// The background is inserted at the front, so RedrawArea draws it first, under everything else.
// Its parameter index is -1, so pushes never reach it, and method 1 selects Copy. Renumbering
// shifts every other control's list index up by one, so indices taken before this call become
// stale.
void IGraphics::InstallBackground(int32_t id, const char* name) {
  const FrameStrip* strip = LoadFrameStrip(id, name, 1, false);
  controls.emplace(controls.begin(), std::make_unique<IBitmapControl>(plugin, 0, 0, -1, strip, 1));
  Renumber();
}

// First call for an id that fails to load: FindImage returns null with knownMissing false, so the
// message is printed and a null entry is appended. Later calls see knownMissing true and neither
// print nor append. A strip is registered either way; a missing image gives null bitmap and zero
// size, and DrawFrame then draws nothing.
const FrameStrip* IGraphics::LoadFrameStrip(int32_t id, const char* name, int32_t frames, bool horizontal) {
  bool knownMissing = false;
  LICE_IBitmap* bitmap = graphics_cache::FindImage(id, &knownMissing);
  if (bitmap == nullptr) {
    // Decoding happens outside the cache's lock; the entry is appended afterwards.
    std::unique_ptr<LICE_IBitmap> loaded(LoadResourceBitmap(id, name));
    bitmap = loaded.get();
    if (bitmap != nullptr || !knownMissing) {
      if (bitmap == nullptr)
        std::fprintf(stderr, "TarvikOrvo editor: image %d (%s) is missing; its controls are not drawn\n",
                     static_cast<int>(id), name != nullptr ? name : "");
      graphics_cache::AddImage(id, std::move(loaded));
    }
  }
  FrameStrip strip;
  strip.bitmap = bitmap;
  strip.width = bitmap != nullptr ? bitmap->Width() : 0;
  strip.height = bitmap != nullptr ? bitmap->Height() : 0;
  strip.frames = frames > 0 ? frames : 1;
  strip.horizontal = horizontal;
  return graphics_cache::RegisterStrip(id, name, strip);
}

namespace {

// Blend methods 0..3 to the raster library's modes; unknown methods draw as method 0.
int BlitModeFor(int32_t method) {
  switch (method) {
    case 1:
      return Copy;
    case 2:
      return AlphaAdd;
    case 3:
      return AlphaDodge;
    default:
      return AlphaOver;
  }
}

}  // namespace

bool IGraphics::DrawFrame(const FrameStrip* strip, const ControlRect& rect, int32_t frame,
                          const BlendSpec* blend) {
  if (strip == nullptr || strip->bitmap == nullptr || !backBuffer) return true;
  int32_t x = 0, y = 0;
  // Frame numbers start at 1, and frame 1 or any single-frame strip uses offset 0. Example: a
  // vertical strip 300 high with 5 frames, frame 3: 300·2/5+0.5 = 120.5, truncated to 120, the
  // source row.
  if (strip->frames >= 2 && frame >= 2) {
    const double offset = (strip->horizontal ? strip->width : strip->height) *
                              static_cast<double>(frame - 1) / static_cast<double>(strip->frames) +
                          0.5;
    (strip->horizontal ? x : y) = static_cast<int32_t>(std::trunc(offset));
  }
  // Drawing is limited to the clip rectangle set by RedrawArea. The source origin moves in by as
  // much as the clip moved in from rect. Example: rect.left 10 and clip.left 30 read source x from
  // x+20.
  const ControlRect clip = rect.Intersection(clipRect);
  if (clip.Width() <= 0 || clip.Height() <= 0) return true;
  // With no blend given, the default applies: AlphaOver at weight 1.
  const BlendSpec chosen = blend != nullptr ? *blend : BlendSpec{};
  BlitBitmap(backBuffer.get(), strip->bitmap, clip.left, clip.top, x + clip.left - rect.left,
             y + clip.top - rect.top, clip.Width(), clip.Height(), chosen.weight, BlitModeFor(chosen.method));
  return true;
}

// Looks first in the style's own pointer, then in the shared cache, and only then creates a font.
// Storing the pointer in the style lets later calls skip the cache's lock. If creation fails, null
// is returned and nothing is cached, so the next call tries again.
LICE_IFont* IGraphics::FontFor(TextStyle& style) {
  if (style.cachedFont != nullptr) return style.cachedFont;
  LICE_IFont* font = graphics_cache::FindFont(style.size, style.orientation, style.style, style.font);
  if (font == nullptr) {
    static const DWORD kQuality[] = {DEFAULT_QUALITY, NONANTIALIASED_QUALITY, ANTIALIASED_QUALITY,
                                     CLEARTYPE_QUALITY};
    // Quality outside 0..3 falls back to non-antialiased.
    const DWORD quality =
        style.quality >= 0 && style.quality <= 3 ? kQuality[style.quality] : NONANTIALIASED_QUALITY;
    // Escapement and orientation are given in tenths of a degree, hence ×10. Weight is 700 for
    // bold and 400 otherwise, and the italic flag is set only for kTextItalic.
    HFONT handle = CreateFontA(style.size, 0, style.orientation * 10, style.orientation * 10,
                               style.style == kTextBold ? 700 : 400, style.style == kTextItalic ? 1 : 0, 0, 0,
                               0, 0, 0, quality, 0, style.font);
    if (handle == nullptr) return nullptr;
    auto made = std::make_unique<LICE_CachedFont>();
    made->AttachNativeFont(handle, kFontOwnsHandle | kFontPreferNative);
    font = graphics_cache::AddFont(style.size, style.orientation, style.style, style.font, std::move(made));
  }
  style.cachedFont = font;
  return font;
}

LICE_IFont* IGraphics::PrepareText(TextStyle& style, UINT* format) {
  LICE_IFont* font = FontFor(style);
  if (font == nullptr) return nullptr;
  font->SetInkColor(style.colour.Packed());
  UINT flags = DT_SINGLELINE | DT_NOCLIP | DT_VCENTER;
  // Left adds no flag, centre adds DT_CENTER, and any other value adds DT_RIGHT.
  if (style.align == kAlignCentre)
    flags |= DT_CENTER;
  else if (style.align != kAlignLeft)
    flags |= DT_RIGHT;
  if (style.bottomFlag == 1) flags |= DT_BOTTOM;
  if (style.colour.alpha != 255) flags |= kTextInkAlpha;
  *format = flags;
  return font;
}

// Empty or null text counts as success. False means only that no font could be made.
bool IGraphics::DrawStyledText(TextStyle& style, const char* text, const ControlRect& rect) {
  if (text == nullptr || text[0] == '\0') return true;
  UINT format = 0;
  LICE_IFont* font = PrepareText(style, &format);
  if (font == nullptr) return false;
  // Text is not clipped to the area being redrawn.
  RECT area{rect.left, rect.top, rect.right, rect.bottom};
  font->DrawTextInRect(backBuffer.get(), text, -1, &area, format);
  return true;
}

bool IGraphics::MeasureStyledText(TextStyle& style, const char* text, ControlRect& rect) {
  if (text == nullptr || text[0] == '\0') return true;
  UINT format = 0;
  LICE_IFont* font = PrepareText(style, &format);
  if (font == nullptr) return false;
  RECT extent{0, 0, 0, 0};
  // Measured into an empty extent with DT_CALCRECT, then placed inside rect by alignment. Example:
  // centred text 40 wide in left 0, right 100 gives left 50−20 = 30, right 70. Height always runs
  // down from top.
  font->DrawTextInRect(backBuffer.get(), text, -1, &extent, format | DT_CALCRECT);
  const int32_t w = extent.right - extent.left, h = extent.bottom - extent.top;
  if (style.align == kAlignLeft) {
    rect.right = rect.left + w;
  } else if (style.align == kAlignCentre) {
    rect.left = static_cast<int32_t>(std::trunc((rect.left + rect.right) * 0.5)) - w / 2;
    rect.right = rect.left + w;
  } else {
    rect.left = rect.right - w;
  }
  rect.bottom = rect.top + h;
  return true;
}

// Any previous back buffer is replaced, sized to the current width and height.
void IGraphics::PrepareBackBuffer() { backBuffer = std::make_unique<LICE_SysBitmap>(width, height); }

// Unite grows the caller's rect rather than replacing it, so the caller passes an empty rect to
// start. The dirty flags are left set here.
bool IGraphics::CollectDirtyArea(ControlRect& rect) {
  bool any = false;
  for (const auto& control : controls) {
    if (!control->NeedsRedraw()) continue;
    rect.Unite(control->DrawRect());
    any = true;
  }
  return any;
}

bool IGraphics::RedrawArea(const ControlRect& rect) {
  if (controls.empty()) return true;
  clipRect = rect;
  // Controls are drawn in list order, so later ones land on top. MarkClean runs for every control,
  // drawn or not. A value that arrived meanwhile stays dirty through redrawPending.
  for (const auto& control : controls) {
    if (!control->IsHidden() && control->DrawRect().Intersects(rect)) control->Render(this);
    control->MarkClean();
  }
  return PresentArea(rect);
}

// Flags only: opening a window runs while the host may push values, and a control re-storing (or passing on)
// the value it read a moment earlier would undo the host's newer one.
void IGraphics::MarkAllDirty() {
  for (const auto& control : controls) control->MarkForRedraw();
}

void IGraphics::PushParameterToControls(int32_t paramIndex, double value, bool normalised) {
  // A plain value is turned into its normalised form first. An index with no parameter drops the
  // push.
  if (!normalised) {
    const PluginParam* param = plugin != nullptr ? plugin->ParamAt(paramIndex) : nullptr;
    if (param == nullptr) return;
    value = param->ToNormalised(value);
  }
  PushToControlsExcept(paramIndex, value, nullptr);
}

void IGraphics::PushToControlsExcept(int32_t paramIndex, double value, const IControl* except) {
  // A control that changes here marks itself dirty, which would pass its own value on again: controls
  // whose ranges disagree, or two threads pushing at once, could then bounce values between them through
  // ever deeper calls. This loop already reaches every control of the parameter, so a push made while
  // it runs on the same thread is dropped.
  static thread_local bool pushing = false;
  if (pushing) return;
  pushing = true;
  for (const auto& control : controls) {
    if (control.get() == except) continue;
    // A control can both be bound to the parameter and follow it as an extra entry; it then
    // receives the value both ways. except skips both.
    if (control->ParamIndex() == paramIndex) control->ApplyPluginValue(value);
    const int32_t entry = control->FindAuxParam(paramIndex);
    if (entry >= 0) control->ApplyAuxValue(entry, value);
  }
  pushing = false;
}

// Enumerated and boolean parameters with value texts get a popup menu; every other parameter gets
// a text entry holding its current formatted value. A menu item is checked when its text equals
// the current display text.
void IGraphics::RequestValueEntry(IControl* control, PluginParam* param, const ControlRect& rect) {
  if (control == nullptr || param == nullptr) return;
  char current[32];
  const bool listed =
      (param->Kind() == kParamEnumerated || param->Kind() == kParamBoolean) && param->ValueTextCount() != 0;
  if (!listed) {
    param->FormatValue(param->Value(), false, current, false);
    OpenTextEntry(control, control->Style(), rect, current, param);
    return;
  }
  param->FormatValue(param->Value(), false, current, true);
  IPopupMenu menu;
  for (int32_t i = 0; i < param->ValueTextCount(); ++i) {
    int32_t itemValue = 0;
    const char* itemText = param->ValueTextAt(i, &itemValue);
    IPopupMenu::Item item;
    item.text = itemText != nullptr ? itemText : "";
    item.checked = item.text == current;
    menu.items.push_back(item);
  }
  IPopupMenu* chosen = ShowPopupMenu(&menu, rect);
  if (chosen != nullptr && chosen->chosenItem >= 0)
    control->ApplyUserValue(param->ToNormalised(static_cast<double>(chosen->chosenItem)));
}

void IGraphics::ChangeSize(int32_t newWidth, int32_t newHeight) {
  width = newWidth;
  height = newHeight;
  // The new back buffer starts blank, so it needs a full redraw before it is presented.
  backBuffer = std::make_unique<LICE_SysBitmap>(width, height);
  if (plugin != nullptr) plugin->ResizeEditor(width, height);
}

// A window counts as open exactly while a window handle exists.
bool IGraphics::HasOpenWindow() { return GetWindowHandle() != nullptr; }
// These hooks do nothing: no backend name, no extra query result, and no cursor handling.
const char* IGraphics::BackendName() { return ""; }
void* IGraphics::SpareQuery() { return nullptr; }
void IGraphics::SpareHook21() {}
void IGraphics::SpareHook22() {}
void IGraphics::SetCursorShape(int32_t) {}
void IGraphics::ConcealCursor() {}
void IGraphics::RevealCursor() {}
