// The effect: a feedback compressor-sustainer presented as a guitar pedal. It defines the eight parameters,
// owns the engine and turns every parameter change into engine settings, prepares the engine whenever the
// rate or block size changes, runs it on each block and saves its state as a small JSON document.
//
// Threads: every hook takes the plug-in's recursive lock itself (ProcessAudio excepted: the render callback
// holds the lock around it), so engine settings are only ever written between blocks.
#pragma once

#include <cstdint>

#include "aax/iplug_aax.h"
#include "engine/orvo.h"

// Parameter numbers, in definition order.
enum TarvikOrvoParam : int32_t {
  kLevel = 0,
  kAttack = 1,
  kSustain = 2,
  kSaturation = 3,
  kHiss = 4,
  kDryWet = 5,
  kBrightMod = 6,
  kBypass = 7,
  kParamCountTarvikOrvo = 8,
};

class TarvikOrvo : public IPlugAAX {
 public:
  TarvikOrvo();
  ~TarvikOrvo() override = default;

  void ResetProcessing() override;
  void ParameterChanged(int32_t index, int32_t source) override;
  void ProcessAudio(double** inputs, double** outputs, int32_t frames) override;
  bool SerializeState(StateChunk& chunk) override;
  int32_t RestoreState(const StateChunk& chunk, int32_t start) override;

  // The engine keeps its own initial settings until the first change notification of each parameter.
  Orvo engine;
  // Position of the indicator lamp in the editor's control list; -1 until the editor is built.
  int32_t lampControlIndex = -1;

 private:
  // Builds the editor (plugin/editor_layout.cpp) and attaches it.
  void BuildEditor();
};

// Module-level factory the host adapter calls to create an instance. Constructions never overlap.
TarvikOrvo* CreateEffectInstance();
