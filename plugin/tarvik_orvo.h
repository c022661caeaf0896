// The effect: a feedback compressor-sustainer presented as a guitar pedal. It defines the eight parameters,
// owns the engine and turns every parameter change into engine settings, prepares the engine whenever the
// rate or block size changes, runs it on each block and saves its state as a small JSON document.
//
// Threads: every hook takes the plug-in's recursive lock itself (ProcessAudio excepted: the render callback
// holds the lock around it), so engine settings are only ever written between blocks.
#pragma once

#include <cstdint>
#include <string>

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

  // How much damage a state document may carry. Lenient (the effect's own restore) skips entries that are
  // not {"name": text, "value": number} and applies the rest; strict applies a document only when its
  // "params" is an array of such entries with finite values, for hosts that expect all settings or none.
  enum class DocumentCheck { kLenient, kStrict };
  // Applies the values a JSON state document names (by parameter name, clamped to each range, the later of
  // two entries with one name winning) together and notifies every parameter. Returns false, changing
  // nothing, when the text is not a JSON object or the check finds it damaged.
  bool RestoreDocument(const std::string& text, DocumentCheck check);

  // The engine keeps its own initial settings until the first change notification of each parameter.
  Orvo engine;
  // Position of the indicator lamp in the editor's control list; -1 until the editor is built.
  int32_t lampControlIndex = -1;

  // Builds the editor (plugin/editor_layout.cpp) and attaches it; the factory calls it once, right after
  // construction. An instance that never builds one links and runs without the editor layer.
  void BuildEditor();
};

// Module-level factories the host adapters call to create an instance; constructions never overlap.
// CreateEffectInstance (plugin/editor_layout.cpp) builds the editor too; CreateEffectWithoutEditor makes a
// plug-in for hosts that show their own interface, with the same parameters, state and sound.
TarvikOrvo* CreateEffectInstance();
TarvikOrvo* CreateEffectWithoutEditor();
// Creates an instance under the factories' process-wide lock and runs finish on it (when given) under the
// same lock.
TarvikOrvo* CreateEffectExclusively(void (*finish)(TarvikOrvo& instance));
