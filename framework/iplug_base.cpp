// Construction and destruction of the plug-in base, its channel configurations and the base behaviour of
// the plug-in hooks.
#include "framework/iplug_base.h"

#include <cstdio>
#include <cstring>

#include "framework/drawing_layer.h"
#include "framework/editor_seam.h"
#include "framework/trace.h"

// Every parameter and preset record starts in its default state for the plug-in class to define
// later; the channel records are sized from the channel string's configurations.
IPlugBase::IPlugBase(int32_t paramCount, const char* channelString, int32_t presetCount,
                     const char* newEffectName, const char* newProductName, const char* newManufacturerName,
                     int32_t newVendorVersion, int32_t newUniqueId, int32_t newManufacturerId,
                     int32_t newLatency, bool newDoesMidi, bool newReservedFlag1, bool newReservedFlag2,
                     int32_t newApiCode)
    : uniqueId(newUniqueId),
      manufacturerId(newManufacturerId),
      vendorVersion(newVendorVersion),
      apiCode(newApiCode),
      reservedFlag1(newReservedFlag1),
      reservedFlag2(newReservedFlag2),
      doesMidi(newDoesMidi),
      latency(newLatency) {
  // The lock is created before anything else and deleted last in the destructor, because the hooks
  // and the guards may take it at any point in between.
  InitializeCriticalSection(&lock);
  TracePoint("IPlugBase::IPlugBase", 94, "%s:%s", newEffectName != nullptr ? newEffectName : "",
             __DATE__ " " __TIME__);
  for (int32_t i = 0; i < paramCount; ++i) params.push_back(std::make_unique<PluginParam>());
  for (int32_t i = 0; i < presetCount; ++i) presets.push_back(std::make_unique<PresetSlot>());
  // Names longer than 127 characters are cut to fit the 128-byte fields, and a null name is stored
  // as an empty string.
  CopyFixedText(effectName, sizeof effectName, newEffectName);
  CopyFixedText(productName, sizeof productName, newProductName);
  CopyFixedText(manufacturerName, sizeof manufacturerName, newManufacturerName);
  ParseChannelString(channelString);

  int32_t inputCount = 0;
  int32_t outputCount = 0;
  // Inputs and outputs are maximised separately: "1-2 2-1" gives 2 inputs and 2 outputs although
  // no configuration has both. A null channel string leaves no configurations and so no channels.
  for (const ChannelConfig& config : channelConfigs) {
    if (config.inputs > inputCount) inputCount = config.inputs;
    if (config.outputs > outputCount) outputCount = config.outputs;
  }
  // The pointer arrays never resize after this, so each channel may keep the address of its entry.
  inputPointers.assign(static_cast<size_t>(inputCount), nullptr);
  outputPointers.assign(static_cast<size_t>(outputCount), nullptr);
  for (int32_t i = 0; i < inputCount; ++i) {
    inputs.push_back(std::make_unique<InputChannel>());
    inputs.back()->entry = &inputPointers[static_cast<size_t>(i)];
  }
  for (int32_t i = 0; i < outputCount; ++i) {
    outputs.push_back(std::make_unique<OutputChannel>());
    outputs.back()->entry = &outputPointers[static_cast<size_t>(i)];
  }
}

IPlugBase::~IPlugBase() {
  // The editor goes first: its controls refer to the parameters. The drawing layer draws into the editor's
  // back buffer, which is gone by then; it only releases what it made.
  if (editor != nullptr) InstalledEditorSeam()->release(editor);
  editor = nullptr;
  params.clear();
  presets.clear();
  inputs.clear();
  outputs.clear();
  channelConfigs.clear();
  delayLine.reset();
  delete drawingLayer;
  drawingLayer = nullptr;
  DeleteCriticalSection(&lock);
}

// Tokens "in-out" separated by single spaces; a number that does not parse counts as 0, so a trailing
// space adds a (0, 0) configuration.
void IPlugBase::ParseChannelString(const char* channelString) {
  // Example "1-1 2-2": sscanf reads (1, 1), strchr finds the space and the cursor moves past it,
  // then sscanf reads (2, 2), strchr finds no space and the loop ends. A null string gives no
  // configuration, and "2" alone gives (2, 0).
  const char* cursor = channelString;
  while (cursor != nullptr) {
    ChannelConfig config{0, 0};
    std::sscanf(cursor, "%d-%d", &config.inputs, &config.outputs);
    channelConfigs.push_back(config);
    cursor = std::strchr(cursor, ' ');
    if (cursor != nullptr) ++cursor;
  }
}

void IPlugBase::ResetProcessing() { IPlugLockGuard guard(*this); }

void IPlugBase::ParameterChanged(int32_t, int32_t) { IPlugLockGuard guard(*this); }

// Passes audio through: output j copies input j where that input exists and is silenced otherwise,
// so with 2 inputs and 3 outputs output 2 is zeroed and extra inputs are ignored. A frame count of
// zero or less returns before the byte count is formed.
void IPlugBase::ProcessAudio(double** in, double** out, int32_t frames) {
  if (frames <= 0) return;
  const size_t bytes = sizeof(double) * static_cast<size_t>(frames);
  for (int32_t j = 0; j < OutputCount(); ++j) {
    if (j < InputCount()) {
      std::memmove(out[j], in[j], bytes);
    } else {
      std::memset(out[j], 0, bytes);
    }
  }
}

void IPlugBase::SpareLockedHook7() { IPlugLockGuard guard(*this); }

void IPlugBase::HandleMidiMessage(const MidiMessage* message) { EmitMidiMessage(message); }

bool IPlugBase::SpareTextQuery10(int32_t, char* text) {
  if (text != nullptr) text[0] = '\0';
  return false;
}

bool IPlugBase::SerializeState(StateChunk& chunk) { return SerializeParams(chunk); }

// Returns the position after the values, or -1 when the chunk cannot be the parameter layout.
int32_t IPlugBase::RestoreState(const StateChunk& chunk, int32_t start) {
  return UnserializeParams(chunk, start);
}

// An index outside 0..ParamCount() - 1, negative ones included, answers null and never touches the
// vector.
PluginParam* IPlugBase::ParamAt(int32_t index) {
  return index >= 0 && index < ParamCount() ? params[static_cast<size_t>(index)].get() : nullptr;
}

const PluginParam* IPlugBase::ParamAt(int32_t index) const {
  return index >= 0 && index < ParamCount() ? params[static_cast<size_t>(index)].get() : nullptr;
}

const PresetSlot* IPlugBase::PresetAt(int32_t index) const {
  return index >= 0 && index < PresetCount() ? presets[static_cast<size_t>(index)].get() : nullptr;
}

bool IPlugBase::IsInputConnected(int32_t index) const {
  return index >= 0 && index < InputCount() && inputs[static_cast<size_t>(index)]->connected;
}

bool IPlugBase::IsOutputConnected(int32_t index) const {
  return index >= 0 && index < OutputCount() && outputs[static_cast<size_t>(index)]->connected;
}
