// The host adapter's plug-in class: IPlugBase bound to the AAX host. The plug-in class derives from it.
//
// Lifecycle: the factory constructs the plug-in (this constructor connects every channel, installs the
// bypass delay line, sizes the blocks to 1024 frames and identifies the host). The host initialises the
// instance with its controller: DefineHostParameters creates one host parameter per plug-in parameter plus
// the master bypass, takes the sample rate and calls ResetProcessing. Blocks then arrive through
// RenderAllInstances -> RenderBlock on the audio thread; parameter updates, chunk requests and editor
// gestures may come from other threads. Uninitialising removes the host parameters; the last release of
// the effect-parameters interface destroys the plug-in.
//
// Locks: RenderBlock holds the plug-in's recursive lock for the whole block; ApplyHostValue holds it around
// the plug-in side of an update; DefineHostParameters holds it around ResetProcessing and Uninitialise
// around dropping the host parameters, which a block in flight reads. Saving and restoring lock inside the
// plug-in's hooks; LoadChunk also holds the lock while it reads the restored positions and CompareChunk
// while it compares, but neither holds it while calling back into the host.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "aax/aax_effect_parameters.h"
#include "framework/iplug_base.h"
#include "platform/win32.h"

class IPlugAAX : public IPlugBase, public AAX_CIPlugParameters {
 public:
  // Longest block the render callback processes; a longer one is not processed and its outputs are silenced.
  static constexpr int32_t kMaxBlockFrames = 65536;

  // The instance handle and the last argument are not used; the rest go to IPlugBase unchanged, with the
  // interface code of this adapter.
  IPlugAAX(HINSTANCE instance, int32_t paramCount, const char* channelString, int32_t presetCount,
           const char* effectName, const char* productName, const char* manufacturerName,
           int32_t vendorVersion, int32_t uniqueId, int32_t manufacturerId, int32_t latency, bool doesMidi,
           bool reservedFlag1, bool reservedFlag2, int32_t unused);
  ~IPlugAAX() override;

  // Parameter bridge.
  AAX_Result Uninitialise() override;
  AAX_Result DefineHostParameters() override;
  AAX_Result ApplyHostValue(const char* id, double normalised, int32_t source) override;
  void BeginHostEdit(int32_t index) override;
  void NotifyHostOfValue(int32_t index, double normalised) override;
  void EndHostEdit(int32_t index) override;
  void SpareHook23() override {}

  // Audio bridge.
  void RenderBlock(AAX_RenderContext* context) override;

  // State bridge: one chunk, identified by the plug-in's unique id, holding what SerializeState writes.
  AAX_Result ChunkCount(int32_t* count) const override;
  AAX_Result ChunkIdAt(int32_t index, int32_t* id) const override;
  AAX_Result MeasureChunk(int32_t id, uint32_t* size) const override;
  AAX_Result FillChunk(int32_t id, AAX_ChunkHeader* record) const override;
  AAX_Result LoadChunk(int32_t id, const AAX_ChunkHeader* record) override;
  AAX_Result CompareChunk(const AAX_ChunkHeader* record, bool* equal) const override;

  // Host hooks of IPlugBase. Before the first block there is no transport: the queries answer zeros.
  int32_t HostSamplePosition() override;
  double HostTempo() override;
  void HostTimeSignature(int32_t* numerator, int32_t* denominator) override;
  void HostTimeInfo(TransportInfo* record) override;
  void ResizeEditor(int32_t width, int32_t height) override;
  void ChangeLatency(int32_t samples) override;
  bool EmitMidiMessage(const MidiMessage* message) override;
  void MarkStateChanged() override { ++changeCount; }

  const std::vector<std::string>& HostParamIds() const { return hostParamIds; }
  const AAX_CParameter<bool>* MasterBypass() const { return masterBypass; }

  // The plug-in parameter an identifier names: its number minus 1 (-1 for the empty identifier).
  static int32_t ParamIndexFromId(const char* id);

 protected:
  AAX_CParameter<bool>* masterBypass = nullptr;
  AAX_ITransportHost* transport = nullptr;
  std::vector<std::string> hostParamIds;

 private:
  void AddHostParameter(int32_t index);
  bool SerializeInto(StateChunk& chunk) const;
  // Connected inputs when ResetProcessing last ran: a change of the connected set needs a reset as much as a
  // change of block length does.
  int32_t inputsAtReset = 0;
  // Output channels of the component at the last initialisation; a block that arrives while the instance
  // is not initialised silences that many host buffers (none before the first initialisation).
  int32_t outputsAtInit = 0;
};
