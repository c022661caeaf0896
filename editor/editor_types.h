// Plain records shared by the controls and the graphics core: rectangles, colours, text appearance, mouse
// modifiers, blend choices and film strips.
#pragma once

#include <algorithm>
#include <cstdint>

class LICE_IBitmap;
class LICE_IFont;

// Right and bottom are exclusive. All four at 0 is the empty rectangle, which takes part in no intersection,
// union or hit test.
struct ControlRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;

  bool Empty() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
  int32_t Width() const { return right - left; }
  int32_t Height() const { return bottom - top; }
  bool Contains(int32_t x, int32_t y) const { return x >= left && x < right && y >= top && y < bottom; }
  // Touching edges count as overlapping (a.right == b.left), so the overlap may be 0 wide.
  bool Intersects(const ControlRect& other) const {
    return !Empty() && !other.Empty() && right >= other.left && left < other.right && bottom >= other.top &&
           top < other.bottom;
  }
  ControlRect Intersection(const ControlRect& other) const {
    if (!Intersects(other)) return {};
    return {std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
            std::min(bottom, other.bottom)};
  }
  // Grows this accumulator to cover r.
  void Unite(const ControlRect& r) {
    if (r.Empty()) return;
    if (Empty()) {
      *this = r;
      return;
    }
    left = std::min(left, r.left);
    top = std::min(top, r.top);
    right = std::max(right, r.right);
    bottom = std::max(bottom, r.bottom);
  }
  bool operator==(const ControlRect&) const = default;
};

struct RgbaColor {
  int32_t alpha = 255;
  int32_t red = 0;
  int32_t green = 0;
  int32_t blue = 0;

  uint32_t Packed() const {
    return static_cast<uint32_t>(alpha & 0xFF) << 24 | static_cast<uint32_t>(red & 0xFF) << 16 |
           static_cast<uint32_t>(green & 0xFF) << 8 | static_cast<uint32_t>(blue & 0xFF);
  }
  bool operator==(const RgbaColor&) const = default;
};

enum TextWeight : int32_t { kTextNormal = 0, kTextBold = 1, kTextItalic = 2 };
enum TextAlign : int32_t { kAlignLeft = 0, kAlignCentre = 1, kAlignRight = 2 };

struct TextStyle {
  char font[32] = "Arial";
  int32_t size = 12;
  RgbaColor colour{255, 0, 0, 0};
  RgbaColor entryBackground{255, 255, 255, 255};
  RgbaColor entryForeground{255, 0, 0, 0};
  int32_t style = kTextNormal;
  int32_t align = kAlignCentre;
  int32_t bottomFlag = 0;
  int32_t orientation = 0;           // degrees
  int32_t quality = 0;               // 0 default, 1 not antialiased, 2 antialiased, 3 ClearType
  LICE_IFont* cachedFont = nullptr;  // owned by the font cache
};

struct MouseMods {
  bool left = false;
  bool right = false;
  bool shift = false;
  bool control = false;
  bool alt = false;
};

// Blend methods, named after the raster modes they select (BlitMode, raster/pixel.h): AlphaOver copies using
// the source alpha, Copy ignores it, AlphaAdd adds and AlphaDodge colour-dodges using it. Any other value
// draws as AlphaOver.
enum BlendMethod : int32_t {
  kBlendAlphaOver = 0,
  kBlendCopy = 1,
  kBlendAlphaAdd = 2,
  kBlendAlphaDodge = 3,
};

struct BlendSpec {
  int32_t method = kBlendAlphaOver;
  float weight = 1.0f;  // opacity, 0..1
};

// One image holding a control's frames, stacked top to bottom or side by side. The bitmap belongs to the
// image cache.
struct FrameStrip {
  LICE_IBitmap* bitmap = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  int32_t frames = 1;
  bool horizontal = false;

  int32_t FrameWidth() const { return horizontal ? width / frames : width; }
  int32_t FrameHeight() const { return horizontal ? height : height / frames; }
};

// Key codes handed to DispatchKey: 0 space, 1..4 up, down, left, right, 5..14 digits, 15..40 letters.
enum KeyCode : int32_t {
  kKeySpace = 0,
  kKeyUp = 1,
  kKeyDown = 2,
  kKeyLeft = 3,
  kKeyRight = 4,
  kKeyDigit0 = 5,
  kKeyLetterA = 15,
};
