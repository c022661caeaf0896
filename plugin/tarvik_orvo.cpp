/*
 * Hands the plug-in base the product identity, then defines the eight parameters by enum index.
 * Each change notification is mapped to one engine setting under the plug-in's lock. A reset
 * prepares the engine for the current rate and block size. Each block is processed in place on the
 * inputs and then copied to the outputs.
 */
#include "plugin/tarvik_orvo.h"

#include <cstring>

#include "aax/aax_types.h"
#include "plugin/product_ids.h"

namespace {

// What the constructor passes besides the names and the four-character ids.
constexpr int32_t kPresetCount = 1;
constexpr int32_t kLatency = 0;  // samples
constexpr bool kDoesMidi = false;
constexpr bool kReservedFlag = false;  // the base keeps two such flags and reads neither
constexpr int32_t kUnusedArgument = 0;

}  // namespace

TarvikOrvo::TarvikOrvo()
    : IPlugAAX(nullptr, kParamCountTarvikOrvo, kProductChannelLayouts, kPresetCount, kProductEffectName, "",
               kProductManufacturerName, kProductVersion, static_cast<int32_t>(AAX_FourCC(kProductCode)),
               static_cast<int32_t>(AAX_FourCC(kProductManufacturerCode)), kLatency, kDoesMidi, kReservedFlag,
               kReservedFlag, kUnusedArgument) {
  // Restoring a state document and applying a factory preset both match on these names, so
  // renaming one stops saved states and presets from reaching it.
  ParamAt(kAttack)->DefineFloat("Attack", 50.0, 0.0, 100.0, 0.1, "%", "", 1.0);
  ParamAt(kSustain)->DefineFloat("Sustain", 50.0, 0.0, 100.0, 0.1, "%", "", 1.0);
  ParamAt(kLevel)->DefineFloat("Level", 70.0, 0.0, 100.0, 0.1, "%", "", 1.0);
  // Level is heard as loudness: the square-root position spreads the quiet end over more of the knob.
  ParamAt(kLevel)->SetCurve(2.0);
  ParamAt(kSaturation)->DefineBoolean("Analog Saturation", true, "", "");
  ParamAt(kHiss)->DefineBoolean("Analog Hiss", true, "", "");
  ParamAt(kDryWet)->DefineFloat("Dry/Wet", 100.0, 0.0, 100.0, 1.0, "", "", 1.0);
  ParamAt(kBrightMod)->DefineBoolean("Bright Mod", false, "", "");
  ParamAt(kBypass)->DefineBoolean("Bypass", false, "", "");
  CapturePresets("-", 1);
}

void TarvikOrvo::ParameterChanged(int32_t index, int32_t /*source*/) {
  IPlugLockGuard guard(*this);
  const PluginParam* param = ParamAt(index);
  if (param == nullptr) return;
  // Both readings are taken up front: the normalised position drives the continuous settings, and
  // a plain value of at least 0.5 turns a switch on.
  const double normalised = param->NormalisedValue();
  const bool on = param->Value() >= 0.5;
  switch (index) {
    case kLevel:
      engine.level = normalised;
      break;
    case kAttack:
      // The scale is inverted, so a higher Attack gives a shorter time: normalised 0 gives 1600
      // ms, 0.5 gives 850 ms and 1 gives 100 ms.
      engine.SetAttackMs((1.0 - normalised) * 1500.0 + 100.0);
      break;
    case kSustain:
      // This is inverted like Attack: full Sustain sets engine.sustain to 0, and none sets it to
      // 1.
      engine.sustain = 1.0 - normalised;
      break;
    case kSaturation:
      engine.saturate = on;
      break;
    case kHiss:
      engine.hiss = on;
      break;
    case kDryWet:
      engine.SetMix(normalised);
      break;
    case kBrightMod:
      engine.bright = on;
      break;
    case kBypass:
      // The lamp is touched only when an editor exists, since lampControlIndex stays -1 without
      // one.
      engine.bypass = on;
      // The lamp is lit while the effect is active.
      if (Editor() != nullptr) ApplyToEditorControl(lampControlIndex, on ? 0.0 : 1.0);
      break;
    default:
      break;
  }
}

void TarvikOrvo::ResetProcessing() {
  IPlugLockGuard guard(*this);
  engine.Prepare(TruncateToInt32(SampleRate()), BlockSize());
  // With nothing connected to the second input, the engine is told its source is mono.
  engine.monoInput = !IsInputConnected(1);
}

void TarvikOrvo::ProcessAudio(double** inputs, double** outputs, int32_t frames) {
  // A block with no frames leaves every buffer untouched.
  if (frames < 1) return;
  double* channels[2] = {inputs[0], inputs[1]};
  // The engine works on the input buffers in place; the outputs are then filled from them, and
  // memmove stays correct if a host passes overlapping buffers.
  engine.ProcessFrames(channels, frames);
  const size_t bytes = sizeof(double) * static_cast<size_t>(frames);
  std::memmove(outputs[1], inputs[1], bytes);
  std::memmove(outputs[0], inputs[0], bytes);
}
