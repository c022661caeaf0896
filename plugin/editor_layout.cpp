// The pedal editor: a fixed 410 x 460 picture with three film-strip knobs and a small mix knob, three
// two-position switches, the bypass foot switch (an invisible click area over the printed switch), the
// indicator lamp and the version label. Built once, in the constructor, after the parameters exist.
#include "aax/module_entry.h"
#include "editor/igraphics_win.h"
#include "plugin/pedal_drawing_layer.h"
#include "plugin/tarvik_orvo.h"
#include "resources/module_resources.h"

namespace {

constexpr int32_t kEditorWidth = 410;
constexpr int32_t kEditorHeight = 460;
constexpr int32_t kFpsDefault = 0;  // the window picks its usual 60 per second
constexpr double kKnobGearing = 4.0;

}  // namespace

void TarvikOrvo::BuildEditor() {
  HINSTANCE module = ModuleInstance();
  auto* graphics = new IGraphicsWin(this, kEditorWidth, kEditorHeight, kFpsDefault);
  graphics->SetModuleInstance(module);
  drawingLayer = new PedalDrawingLayer(this, module);

  graphics->InstallBackground(kBackgroundId, "resources/img/bkg.png");
  const FrameStrip* knob = graphics->LoadFrameStrip(kKnobId, "resources/img/knob.png", 100, false);
  const FrameStrip* mediumKnob =
      graphics->LoadFrameStrip(kMediumKnobId, "resources/img/knob2.png", 100, false);
  const FrameStrip* toggle = graphics->LoadFrameStrip(kSwitchId, "resources/img/on-off.png", 2, false);
  const FrameStrip* lamp = graphics->LoadFrameStrip(kLampId, "resources/img/led.png", 2, false);
  const FrameStrip* smallKnob =
      graphics->LoadFrameStrip(kSmallKnobId, "resources/img/white-knob.png", 100, false);

  // Strip controls take their left-top corner; the frame size gives the rest of the rectangle.
  graphics->AppendControl(new IKnobMultiControl(this, 15, 19, kLevel, knob, kKnobVertical, kKnobGearing));
  graphics->AppendControl(new IKnobMultiControl(this, 199, 19, kSustain, knob, kKnobVertical, kKnobGearing));
  graphics->AppendControl(
      new IKnobMultiControl(this, 117, 64, kAttack, mediumKnob, kKnobVertical, kKnobGearing));
  graphics->AppendControl(new ISwitchControl(this, 314, 64, kSaturation, toggle, kBlendAlphaOver));
  graphics->AppendControl(new ISwitchControl(this, 314, 139, kHiss, toggle, kBlendAlphaOver));
  graphics->AppendControl(new ISwitchControl(this, 314, 211, kBrightMod, toggle, kBlendAlphaOver));
  graphics->AppendControl(
      new IKnobMultiControl(this, 342, 270, kDryWet, smallKnob, kKnobVertical, kKnobGearing));
  graphics->AppendControl(new IInvisibleSwitchControl(this, ControlRect{24, 295, 287, 421}, kBypass));
  // The lamp has no parameter: ParameterChanged lights it while the effect is active.
  lampControlIndex = graphics->AppendControl(new IBitmapControl(this, 151, 31, -1, lamp, kBlendAlphaOver));

  TextStyle versionStyle;  // Arial 12, opaque black, centred
  char version[32];
  VersionText(VendorVersion(), version);
  graphics->AppendControl(new ITextControl(this, ControlRect{225, 431, 267, 443}, versionStyle, version));

  AttachEditor(graphics);
}

TarvikOrvo* CreateEffectInstance() {
  return CreateEffectExclusively([](TarvikOrvo& instance) { instance.BuildEditor(); });
}
