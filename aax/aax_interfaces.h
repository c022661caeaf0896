// The objects module and host hand each other, as abstract interfaces. Reference-counted objects derive
// from AAX_IUnknown; a query that succeeds adds a reference, and the caller releases what it received.
// Host objects: root, component factory, collection, effect and component descriptors, property map,
// controller, transport, automation delegate, view container, host services and MIDI nodes.
// Module objects: the effect parameters of an instance and the editor binding.
#pragma once

#include <cstdint>

#include "aax/aax_string.h"
#include "aax/aax_types.h"

class AAX_IUnknown {
 public:
  virtual AAX_Result QueryInterface(const AAX_Uid& iid, void** out) = 0;
  virtual uint32_t AddRef() = 0;
  virtual uint32_t Release() = 0;

 protected:
  ~AAX_IUnknown() = default;
};

// Creation procedures registered in the description: procedure 0 an effect instance, 1 an editor binding.
using AAX_CreationProc = AAX_IUnknown* (*)();

class AAX_IComponentFactoryHost : public AAX_IUnknown {
 public:
  virtual AAX_Result CreateInstance(const AAX_Uid& classId, const AAX_Uid& iid, void** out) = 0;
};

class AAX_ICollectionHost : public AAX_IUnknown {
 public:
  virtual AAX_IUnknown* NewEffectDescriptor() = 0;
  virtual AAX_Result AddEffect(const char* effectId, AAX_IUnknown* descriptor) = 0;
  virtual AAX_Result SetManufacturerName(const char* name) = 0;
  virtual AAX_Result AddPackageName(const char* name) = 0;
  virtual AAX_Result SetPackageVersion(uint32_t version) = 0;
};

class AAX_IEffectDescriptorHost : public AAX_IUnknown {
 public:
  virtual AAX_IUnknown* NewComponentDescriptor() = 0;
  virtual AAX_Result AddComponent(AAX_IUnknown* component) = 0;
  virtual AAX_Result AddName(const char* name) = 0;
  virtual AAX_Result AddCategory(uint32_t category) = 0;
  virtual AAX_Result AddCreationProc(AAX_CreationProc proc, int32_t procId) = 0;
};

class AAX_IComponentDescriptorHost : public AAX_IUnknown {
 public:
  virtual AAX_Result AddAudioIn(int32_t field) = 0;
  virtual AAX_Result AddAudioOut(int32_t field) = 0;
  virtual AAX_Result AddBufferLength(int32_t field) = 0;
  virtual AAX_Result AddAuxOutputStem(int32_t field, int32_t stem, const char* name) = 0;
  virtual AAX_Result AddPrivateData(int32_t field, int32_t bytes, uint32_t options) = 0;
  virtual AAX_Result AddMeters(int32_t field, const uint32_t* ids, uint32_t count) = 0;
  virtual AAX_Result AddMidiNode(int32_t field, int32_t nodeType, const char* name, uint32_t channelMask) = 0;
  virtual AAX_IUnknown* NewPropertyMap() = 0;
  virtual AAX_Result AddProcessProc(AAX_RenderProc proc, AAX_IUnknown* properties, void* initProc,
                                    void* backgroundProc, void* procIdOut) = 0;
};

class AAX_IPropertyMapHost : public AAX_IUnknown {
 public:
  virtual AAX_Result AddProperty(uint32_t id, int32_t value) = 0;
};

class AAX_IControllerHost : public AAX_IUnknown {
 public:
  virtual AAX_Result GetSampleRate(float* rate) = 0;
  virtual AAX_Result GetInputStemFormat(int32_t* stem) = 0;
  virtual AAX_Result GetOutputStemFormat(int32_t* stem) = 0;
  virtual AAX_Result SetSignalLatency(int32_t samples) = 0;
};

// The host confirms a set-value request by sending the update query back (effect parameters below).
class AAX_IAutomationDelegateHost : public AAX_IUnknown {
 public:
  virtual AAX_Result PostSetValueRequest(const char* id, double normalised) = 0;
  virtual AAX_Result PostCurrentValue(const char* id, double normalised) = 0;
  virtual AAX_Result PostTouchRequest(const char* id) = 0;
  virtual AAX_Result PostReleaseRequest(const char* id) = 0;
};

// Ticks are 960000 per quarter note.
class AAX_ITransportHost : public AAX_IUnknown {
 public:
  virtual AAX_Result GetTempo(double* bpm) = 0;
  virtual AAX_Result GetMeter(int32_t* numerator, int32_t* denominator) = 0;
  virtual AAX_Result IsPlaying(bool* playing) = 0;
  virtual AAX_Result GetTickPosition(int64_t* ticks) = 0;
  virtual AAX_Result GetLoop(bool* enabled, int64_t* startTick, int64_t* endTick) = 0;
  virtual AAX_Result GetSampleLocation(int64_t* sample) = 0;
};

// A node of a render context (MIDI input, global MIDI, transport); not reference-counted, the host owns it.
class AAX_IMidiNodeHost {
 public:
  virtual AAX_MidiPacketBuffer* PacketBuffer() = 0;
  virtual AAX_ITransportHost* Transport() = 0;

 protected:
  ~AAX_IMidiNodeHost() = default;
};

// The host's view of the editor; ParameterMouseDown takes the aax_modifier bits (aax/aax_types.h).
class AAX_IViewContainerHost : public AAX_IUnknown {
 public:
  virtual void* NativeView() = 0;
  virtual AAX_Result GetModifiers(uint32_t* modifiers) = 0;
  virtual AAX_Result SetViewSize(float vertical, float horizontal) = 0;
  virtual AAX_Result ParameterMouseDown(const char* id, uint32_t modifiers) = 0;
};

class AAX_IHostServicesHost : public AAX_IUnknown {};

// A host parameter: identifier, name, value type, taper, display, default, step count and type. The host
// reaches it through the parameter-object query; the effect instance owns it.
class AAX_IParameter {
 public:
  virtual ~AAX_IParameter() = default;
  virtual const char* Identifier() const = 0;
  virtual const AAX_IString& Name() const = 0;
  virtual bool Automatable() const = 0;
  virtual uint32_t StepCount() const = 0;
  virtual void SetStepCount(uint32_t steps) = 0;
  virtual int32_t Type() const = 0;
  virtual void SetType(int32_t type) = 0;
  virtual int32_t Orientation() const = 0;

  virtual double NormalisedValue() const = 0;
  virtual double DefaultNormalisedValue() const = 0;
  virtual void SetDefaultFromNormalised(double normalised) = 0;
  // Asks the host to set the value (touch, set-value request, release); the value changes on its update.
  virtual void SetNormalisedValue(double normalised) = 0;
  // The host's confirmed value.
  virtual void UpdateNormalisedValue(double normalised) = 0;
  virtual void Touch() = 0;
  virtual void ReleaseTouch() = 0;

  // Text conversions through the display and taper; false when the display fails or the value lies
  // outside the taper's range.
  virtual bool PositionFromText(const char* text, double* normalised) const = 0;
  virtual bool TextFromPosition(double normalised, int32_t limit, AAX_IString* text) const = 0;
  virtual bool ValueText(AAX_IString* text) const = 0;
};

// What the host asks of an effect instance, in interface order.
class AAX_IEffectParameters : public AAX_IUnknown {
 public:
  virtual AAX_Result Initialise(AAX_IUnknown* controller) = 0;
  virtual AAX_Result Uninitialise() = 0;
  virtual AAX_Result Notify(uint32_t type, const void* data, uint32_t size) = 0;
  virtual AAX_Result ParameterCount(int32_t* count) const = 0;
  virtual AAX_Result MasterBypassId(AAX_IString* id) const = 0;
  virtual AAX_Result IsAutomatable(const char* id, bool* automatable) const = 0;
  virtual AAX_Result StepCount(const char* id, int32_t* steps) const = 0;
  virtual AAX_Result ParameterName(const char* id, AAX_IString* name) const = 0;
  virtual AAX_Result ParameterNameWithin(const char* id, AAX_IString* name, int32_t length) const = 0;
  virtual AAX_Result DefaultPosition(const char* id, double* normalised) const = 0;
  virtual AAX_Result SetDefaultPosition(const char* id, double normalised) = 0;
  virtual AAX_Result ParameterType(const char* id, int32_t* type) const = 0;
  virtual AAX_Result ParameterOrientation(const char* id, int32_t* orientation) const = 0;
  virtual AAX_Result ParameterObject(const char* id, AAX_IParameter** parameter) = 0;
  virtual AAX_Result ParameterIndex(const char* id, int32_t* index) const = 0;
  virtual AAX_Result ParameterIdAt(int32_t index, AAX_IString* id) const = 0;
  virtual AAX_Result ValueInformation(const char* id, int32_t selector, int32_t* value) const = 0;
  virtual AAX_Result PositionFromText(const char* id, double* normalised, const AAX_IString& text) const = 0;
  virtual AAX_Result TextFromPosition(const char* id, double normalised, AAX_IString* text,
                                      int32_t limit) const = 0;
  virtual AAX_Result ValueText(const char* id, AAX_IString* text, int32_t limit) const = 0;
  virtual AAX_Result Position(const char* id, double* normalised) const = 0;
  virtual AAX_Result SetPosition(const char* id, double normalised) = 0;
  virtual AAX_Result SetPositionRelative(const char* id, double delta) = 0;
  virtual AAX_Result TouchParameter(const char* id) = 0;
  virtual AAX_Result ReleaseParameter(const char* id) = 0;
  virtual AAX_Result UpdateTouchState(const char* id, bool touched) = 0;
  virtual AAX_Result UpdatePosition(const char* id, double normalised, int32_t source) = 0;
  virtual AAX_Result UpdatePositionRelative(const char* id, double delta) = 0;
  virtual AAX_Result GenerateCoefficients() = 0;
  virtual AAX_Result ChangeCount(int32_t* count) const = 0;
  virtual AAX_Result ChunkCount(int32_t* count) const = 0;
  virtual AAX_Result ChunkIdAt(int32_t index, int32_t* id) const = 0;
  virtual AAX_Result MeasureChunk(int32_t id, uint32_t* size) const = 0;
  virtual AAX_Result FillChunk(int32_t id, AAX_ChunkHeader* record) const = 0;
  virtual AAX_Result LoadChunk(int32_t id, const AAX_ChunkHeader* record) = 0;
  virtual AAX_Result CompareChunk(const AAX_ChunkHeader* record, bool* equal) const = 0;
  virtual AAX_Result InitInstanceField(int32_t field, void* data, uint32_t size) = 0;
};

// What the host asks of an editor binding, in interface order.
class AAX_IEffectGUI : public AAX_IUnknown {
 public:
  virtual AAX_Result Initialise(AAX_IUnknown* controller) = 0;
  virtual AAX_Result Uninitialise() = 0;
  virtual AAX_Result Notify(uint32_t type, const void* data, uint32_t size) = 0;
  virtual AAX_Result SetViewContainer(AAX_IUnknown* container) = 0;
  virtual AAX_Result ViewSize(AAX_Point* size) const = 0;
  virtual AAX_Result Draw(const void* area) = 0;
  virtual AAX_Result TimerWakeup() = 0;
  virtual AAX_Result ParameterUpdated(const char* id) = 0;
  virtual AAX_Result Highlight(const char* id, bool highlighted, int32_t colour) = 0;
  virtual AAX_Result CustomLabel(const char* id, AAX_IString* label) const = 0;
};

// The seven exports, with C linkage.
extern "C" {
AAX_Result ACFRegisterPlugin(AAX_IUnknown* host, AAX_IUnknown** pluginDefinition);
AAX_Result ACFRegisterComponent(AAX_IUnknown* host, uint32_t index, AAX_IUnknown** component);
AAX_Result ACFGetClassFactory(AAX_IUnknown* host, const AAX_Uid& classId, const AAX_Uid& iid, void** factory);
AAX_Result ACFCanUnloadNow(AAX_IUnknown* host);
AAX_Result ACFStartup(AAX_IUnknown* host);
AAX_Result ACFShutdown(AAX_IUnknown* host);
AAX_Result ACFGetSDKVersion(uint64_t* version);
}
