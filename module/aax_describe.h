// The effect description: the module's effect, its names and category, one processing component per channel
// layout, and the two creation procedures.
#pragma once

#include <cstdint>
#include <string>

#include "aax/aax_wrappers.h"

// The record one layout is described from.
struct LayoutSetup {
  bool globalMidiWanted = false;
  std::string globalMidiName = "GlobalMIDI";
  uint32_t globalMidiMask = 0xffff;
  bool midiInputWanted = false;
  std::string midiInputName = "TarvikOrvo Midi";
  uint32_t midiInputMask = 1;
  bool transportWanted = true;
  std::string transportName = "Transport";
  int32_t meterCount = 0;
  uint32_t meterIds[16] = {};
  int32_t auxOutputCount = 0;
  std::string auxOutputNames[16];
  int32_t auxOutputStems[16] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  int32_t inputStem = 0;
  int32_t outputStem = 0;
  bool property151 = false;
  uint8_t property60 = 1;
  uint32_t manufacturerId = 0;
  uint32_t productId = 0;
  uint32_t nativeTypeId = 0;
  uint32_t audioSuiteTypeId = 0;
  int32_t property56 = 0;
};

// The texts a description is built from; DescribeEffect uses the effect's own.
struct EffectTexts {
  const char* channelString;  // layouts "in-out", separated by spaces
  const char* nameList;       // names, one per line ending in "\n"
  const char* manufacturerList;
  const char* effectId;
};

// Stem code of a channel count (0xFF9C0000 for a count without a format).
int32_t StemForChannels(int32_t channels);

int32_t DescribeLayout(AAX_VEffectDescriptor& descriptor, const LayoutSetup& setup);
int32_t DescribeEffect(AAX_VCollection& collection, const EffectTexts& texts);
int32_t DescribeEffect(AAX_VCollection& collection);

// The process procedure: renders every instance whose context carries its object in field 8.
void RenderAllInstances(AAX_RenderContext* const* first, const void* last);

// Creation procedures 0 (effect instance) and 1 (editor binding).
AAX_IUnknown* MakeEffectInstance();
AAX_IUnknown* MakeEditorBinding();
