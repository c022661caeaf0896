// The host-neutral base of the plug-in object: parameters, presets, channel records, identity, processing
// state, the attached editor and the recursive lock.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/plugin_param.h"
#include "framework/state_chunk.h"
#include "platform/win32.h"

class IGraphics;     // the editor's graphics core; owned once attached
class DrawingLayer;  // the plug-in's vector layer over the editor's back buffer; owned once installed

// Why ParameterChanged runs.
enum ParamChangeSource : int32_t {
  kChangeFromHost = 1,
  kChangeFromRestore = 2,
  kChangeFromEditor = 3,
};

// Interface codes passed as apiCode. This system is built for kApiAAX only; the editor still knows the
// interface whose right press on a parameter control goes to the plug-in base rather than to the control.
constexpr int32_t kApiRightPressToPlugin = 1;
constexpr int32_t kApiAAX = 4;

struct ChannelConfig {
  int32_t inputs;
  int32_t outputs;
};

// An input adapts one host float buffer to the double buffer that ProcessAudio reads. `entry` is this
// channel's slot in the input pointer array: the scratch buffer, which holds the converted samples or, while
// unconnected, silence.
struct InputChannel {
  bool connected = false;
  double** entry = nullptr;
  std::vector<double> scratch;
};

struct OutputChannel {
  bool connected = false;
  double** entry = nullptr;
  float* destination = nullptr;
  std::vector<double> scratch;
};

// Delays every channel by `length` samples while the effect is bypassed, so that a bypassed plug-in with
// latency stays time-aligned. Channel j occupies line[j * length .. (j + 1) * length).
struct DelayLine {
  DelayLine(int32_t inputCount, int32_t outputCount, int32_t samples);
  void Resize(int32_t samples);

  std::vector<double> line;
  int32_t position = 0;
  int32_t inputs = 0;
  int32_t outputs = 0;
  int32_t length = 0;
};

struct MidiMessage {
  int32_t offset;  // sample offset within the block
  uint8_t status;
  uint8_t data1;
  uint8_t data2;
};

// The host transport record that HostTimeInfo fills.
struct TransportInfo {
  double tempo = 0.0;
  double samplePosition = 0.0;
  double quarterNotePosition = 0.0;
  double barStartPosition = 0.0;
  double loopStart = 0.0;
  double loopEnd = 0.0;
  int32_t numerator = 0;
  int32_t denominator = 0;
  bool playing = false;
  bool looping = false;
};

struct PresetSlot {
  bool initialised = false;
  char name[256] = "empty";
  StateChunk state;
};

// Lifecycle and threads.
//
// Construction (one thread, under the factory's process-wide lock): IPlugBase creates the lock, the
// parameter records, preset slots and channel records; the host adapter's constructor connects every channel,
// installs the bypass delay line, sizes the blocks (ChangeBlockSize) and identifies the host (SetHost); the
// plug-in class then defines its parameters, attaches its editor (AttachEditor) and captures its presets.
//
// Initialisation (host thread): the adapter calls ChangeSampleRate and then ResetProcessing.
//
// Rendering (the host's audio thread): the adapter's render callback takes the lock for the whole block,
// marks the channels the host connected (SetInputsConnected, SetOutputsConnected), calls ChangeBlockSize and
// ResetProcessing when the frame count or the set of connected inputs differs from the last reset, then
// ClearChannelBuffers, BindInputs, BindOutputs and RunProcess or RunBypassed. So engine settings change only
// between blocks, and a block of a new length is processed from its own samples after the reset.
//
// Parameters: a host change (host parameter thread) is SetParameterFromHost, under the lock:
// SetFromNormalised on the record, the editor's controls, then ParameterChanged(index, kChangeFromHost). An
// editor gesture (editor window thread) calls SetParameterFromGUI, which under the lock sets the value, tells
// the host (NotifyHostOfValue) and calls ParameterChanged(index, kChangeFromEditor).
//
// State (host thread): SerializeState and RestoreState take the lock themselves; restoring notifies every
// parameter with kChangeFromRestore, so a block never sees half a restore.
//
// The lock is recursive: the plug-in's hooks take it again inside callers that already hold it.
// ChangeSampleRate, ChangeBlockSize, ChangeLatency and SetHost take no lock; callers that race with rendering
// hold it themselves. PushValuesToEditor takes it (recursively), since it reads every parameter's value.
//
// Editor (framework/drawing_layer.h for the drawing layer): AttachEditor, under the lock, has the editor make
// its back buffer, pushes every parameter's normalised value to its controls (fixing their double-click
// defaults), stores it (the plug-in owns it from then on) and attaches the drawing layer, if one is
// installed. Host changes reach the controls through PushParamToEditor under the lock.
//
// Destruction: the editor, the parameters, the presets, the channel records and configurations, the delay
// line and the drawing layer are released, then the lock.
class IPlugBase {
 public:
  IPlugBase(int32_t paramCount, const char* channelString, int32_t presetCount, const char* effectName,
            const char* productName, const char* manufacturerName, int32_t vendorVersion, int32_t uniqueId,
            int32_t manufacturerId, int32_t latency, bool doesMidi, bool reservedFlag1, bool reservedFlag2,
            int32_t apiCode);
  IPlugBase(const IPlugBase&) = delete;
  IPlugBase& operator=(const IPlugBase&) = delete;

  // Virtual operations in their fixed slot order. The order of the virtual operations of IPlugBase,
  // IGraphics and IControl (and of the raster interfaces) never changes: code built against these classes
  // reaches an operation by its position in the table, so no entry is moved or dropped, and the positions
  // this system has no use for stay filled with spares: SpareHookN does nothing (or only takes and releases
  // the lock), SpareQueryN answers false or none. Slots are numbered from 0, with the destructor counted
  // where it sits (first here and in IControl, slot 25 in IGraphics); the N in a spare's name is its slot.
  virtual ~IPlugBase();                                                          // 0
  virtual void ResetProcessing();                                                // 1
  virtual void ParameterChanged(int32_t index, int32_t source);                  // 2
  virtual void ProcessAudio(double** inputs, double** outputs, int32_t frames);  // 3
  virtual void SpareHook4() {}                                                   // 4
  virtual void SpareHook5() {}                                                   // 5
  virtual void SpareHook6() {}                                                   // 6
  virtual void SpareLockedHook7();                                               // 7
  virtual void HandleMidiMessage(const MidiMessage* message);                    // 8
  virtual void SpareHook9() {}                                                   // 9
  virtual bool SpareTextQuery10(int32_t index, char* text);                      // 10
  virtual bool SerializeState(StateChunk& chunk);                                // 11
  virtual int32_t RestoreState(const StateChunk& chunk, int32_t start);          // 12
  virtual bool ValuesMatch(const double* values, int32_t start);                 // 13
  virtual void SpareHook14() {}                                                  // 14
  virtual void SpareHook15() {}                                                  // 15
  virtual bool SpareQuery16() { return false; }                                  // 16
  virtual void SpareHook17() {}                                                  // 17
  virtual void SpareHook18() {}                                                  // 18
  virtual void SetParameterFromGUI(int32_t index, double normalised);            // 19
  virtual void BeginHostEdit(int32_t index) = 0;                                 // 20
  virtual void NotifyHostOfValue(int32_t index, double normalised) = 0;          // 21
  virtual void EndHostEdit(int32_t index) = 0;                                   // 22
  virtual void SpareHook23() = 0;                                                // 23
  virtual bool SpareQuery24() { return false; }                                  // 24
  virtual int32_t HostSamplePosition() = 0;                                      // 25
  virtual double HostTempo() = 0;                                                // 26
  virtual void HostTimeSignature(int32_t* numerator, int32_t* denominator) = 0;  // 27
  virtual void HostTimeInfo(TransportInfo* record) = 0;                          // 28
  virtual int32_t HostId() { return hostId; }                                    // 29
  virtual int32_t ApiCode() { return apiCode; }                                  // 30
  virtual void ResizeEditor(int32_t width, int32_t height) = 0;                  // 31
  virtual void SpareHook32() {}                                                  // 32
  virtual void AttachEditor(IGraphics* newEditor);                               // 33
  virtual void ChangeLatency(int32_t samples);                                   // 34
  virtual bool EmitMidiMessage(const MidiMessage* message) = 0;                  // 35
  virtual bool SpareQuery36() { return false; }                                  // 36
  virtual void PushValuesToEditor();                                             // 37
  virtual void MarkStateChanged() {}                                             // 38
  virtual void SpareHook39() {}                                                  // 39
  virtual void ChangeBlockSize(int32_t frames);                                  // 40

  // The plug-in's recursive lock.
  void EnterLock() { EnterCriticalSection(&lock); }
  void LeaveLock() { LeaveCriticalSection(&lock); }

  // Parameters.
  PluginParam* ParamAt(int32_t index);
  const PluginParam* ParamAt(int32_t index) const;
  int32_t ParamCount() const { return static_cast<int32_t>(params.size()); }
  void NotifyAllParametersChanged(int32_t source);
  // A host's change of parameter `index` to a normalised position, the one step every adapter takes for
  // it: under the lock the record takes the position, the editor's controls show it and
  // ParameterChanged(index, kChangeFromHost) runs. An index outside the parameters changes nothing.
  void SetParameterFromHost(int32_t index, double normalised);

  // State: the byte layout of the parameter values (count, then one double per parameter).
  bool SerializeParams(StateChunk& chunk);
  int32_t UnserializeParams(const StateChunk& chunk, int32_t start);
  void CapturePresets(const char* name, int32_t count);
  int32_t PresetCount() const { return static_cast<int32_t>(presets.size()); }
  const PresetSlot* PresetAt(int32_t index) const;

  // Host identity.
  static int32_t HostIdFromName(const char* name);
  // "v<major>.<minor>.<patch>" of a version packed as major << 16 | minor << 8 | patch; out holds 32 bytes.
  static void VersionText(int32_t version, char* out);
  void SetHost(const char* name, int32_t version);
  int32_t HostVersion() const { return hostVersion; }

  // Plug-in identity.
  const char* EffectName() const { return effectName; }
  const char* ProductName() const { return productName; }
  const char* ManufacturerName() const { return manufacturerName; }
  int32_t UniqueId() const { return uniqueId; }
  int32_t ManufacturerId() const { return manufacturerId; }
  int32_t VendorVersion() const { return vendorVersion; }
  bool DoesMidi() const { return doesMidi; }

  // Processing state.
  void ChangeSampleRate(double rate) { sampleRate = rate; }
  double SampleRate() const { return sampleRate; }
  int32_t BlockSize() const { return blockSize; }
  int32_t Latency() const { return latency; }
  const DelayLine* Delay() const { return delayLine.get(); }

  // Channels.
  int32_t ChannelConfigCount() const { return static_cast<int32_t>(channelConfigs.size()); }
  const ChannelConfig& ChannelConfigAt(int32_t index) const { return channelConfigs[index]; }
  int32_t InputCount() const { return static_cast<int32_t>(inputs.size()); }
  int32_t OutputCount() const { return static_cast<int32_t>(outputs.size()); }
  // False for a channel that does not exist.
  bool IsInputConnected(int32_t index) const;
  bool IsOutputConnected(int32_t index) const;

  // Audio plumbing for the render callback, called in this order under the lock.
  void ClearChannelBuffers();
  void SetInputsConnected(int32_t start, int32_t count, bool connected);
  void BindInputs(int32_t start, int32_t count, float* const* hostInputs, int32_t frames);
  void SetOutputsConnected(int32_t start, int32_t count, bool connected);
  void BindOutputs(int32_t start, int32_t count, float* const* hostOutputs);
  void RunProcess(int32_t frames);
  void RunBypassed(int32_t frames);

  // Editor. PushParamToEditor hands one parameter's value to the attached editor's controls (plain values
  // are normalised by the parameter first); without an editor it does nothing. The adapter's host path and
  // AttachEditor use it.
  IGraphics* Editor() const { return editor; }
  DrawingLayer* Drawing() const { return drawingLayer; }
  void PushParamToEditor(int32_t index, double value, bool normalised);
  // Hands a value to the editor control at list position controlIndex, as a change from the plug-in (for
  // controls that follow the plug-in rather than a parameter, such as an indicator lamp). Nothing happens
  // without an editor or for a position outside its control list.
  void ApplyToEditorControl(int32_t controlIndex, double value);

 protected:
  // The adapter installs the bypass delay line when there is at least one input channel.
  void InstallDelayLine(std::unique_ptr<DelayLine> line) { delayLine = std::move(line); }

  std::vector<ChannelConfig> channelConfigs;
  CRITICAL_SECTION lock;
  char effectName[128] = {};
  char productName[128] = {};
  char manufacturerName[128] = {};
  int32_t uniqueId;
  int32_t manufacturerId;
  int32_t vendorVersion;
  int32_t apiCode;
  int32_t hostId = -1;
  int32_t hostVersion = 0;
  bool reservedFlag1;  // the two reserved flags are kept in the object's layout and read nowhere
  bool reservedFlag2;
  bool doesMidi;
  double sampleRate = 44100.0;
  int32_t blockSize = 0;
  int32_t latency;
  std::unique_ptr<DelayLine> delayLine;
  DrawingLayer* drawingLayer = nullptr;
  IGraphics* editor = nullptr;
  std::vector<std::unique_ptr<PluginParam>> params;
  std::vector<std::unique_ptr<PresetSlot>> presets;
  std::vector<double*> inputPointers;
  std::vector<double*> outputPointers;
  std::vector<std::unique_ptr<InputChannel>> inputs;
  std::vector<std::unique_ptr<OutputChannel>> outputs;

 private:
  void ParseChannelString(const char* channelString);
  void WriteConnectedOutputs(int32_t frames);
};

// Holds the plug-in's lock for a scope.
class IPlugLockGuard {
 public:
  explicit IPlugLockGuard(IPlugBase& plugin) : plugin(plugin) { plugin.EnterLock(); }
  ~IPlugLockGuard() { plugin.LeaveLock(); }
  IPlugLockGuard(const IPlugLockGuard&) = delete;
  IPlugLockGuard& operator=(const IPlugLockGuard&) = delete;

 private:
  IPlugBase& plugin;
};
