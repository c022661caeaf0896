// The effect-parameters layer the host talks to (AAX_CEffectParameters), and the layer that ties it to a
// plug-in (AAX_CIPlugParameters: render-context field 8 and the render entry).
//
// Lifecycle: the creation procedure makes the object with one reference; the host initialises it with its
// controller object (wrappers are made, DefineHostParameters creates the host parameters), renders, and
// uninitialises it (the host parameters and wrappers go); the last release destroys the whole plug-in.
// Queries may come from any thread; the reference count and changeCount are atomic, and the plug-in side of
// a value change runs under the plug-in's lock (IPlugAAX).
#pragma once

#include <atomic>
#include <memory>

#include "aax/aax_interfaces.h"
#include "aax/aax_parameter.h"
#include "aax/aax_wrappers.h"

class AAX_CEffectParameters : public AAX_IEffectParameters {
 public:
  AAX_CEffectParameters() = default;
  virtual ~AAX_CEffectParameters();
  AAX_CEffectParameters(const AAX_CEffectParameters&) = delete;
  AAX_CEffectParameters& operator=(const AAX_CEffectParameters&) = delete;

  AAX_Result QueryInterface(const AAX_Uid& iid, void** out) override;
  uint32_t AddRef() override;
  uint32_t Release() override;

  AAX_Result Initialise(AAX_IUnknown* controller) override;
  AAX_Result Uninitialise() override;
  AAX_Result Notify(uint32_t type, const void* data, uint32_t size) override;
  AAX_Result ParameterCount(int32_t* count) const override;
  AAX_Result MasterBypassId(AAX_IString* id) const override;
  AAX_Result IsAutomatable(const char* id, bool* automatable) const override;
  AAX_Result StepCount(const char* id, int32_t* steps) const override;
  AAX_Result ParameterName(const char* id, AAX_IString* name) const override;
  AAX_Result ParameterNameWithin(const char* id, AAX_IString* name, int32_t length) const override;
  AAX_Result DefaultPosition(const char* id, double* normalised) const override;
  AAX_Result SetDefaultPosition(const char* id, double normalised) override;
  AAX_Result ParameterType(const char* id, int32_t* type) const override;
  AAX_Result ParameterOrientation(const char* id, int32_t* orientation) const override;
  AAX_Result ParameterObject(const char* id, AAX_IParameter** parameter) override;
  AAX_Result ParameterIndex(const char* id, int32_t* index) const override;
  AAX_Result ParameterIdAt(int32_t index, AAX_IString* id) const override;
  AAX_Result ValueInformation(const char* id, int32_t selector, int32_t* value) const override;
  AAX_Result PositionFromText(const char* id, double* normalised, const AAX_IString& text) const override;
  AAX_Result TextFromPosition(const char* id, double normalised, AAX_IString* text,
                              int32_t limit) const override;
  AAX_Result ValueText(const char* id, AAX_IString* text, int32_t limit) const override;
  AAX_Result Position(const char* id, double* normalised) const override;
  AAX_Result SetPosition(const char* id, double normalised) override;
  AAX_Result SetPositionRelative(const char* id, double delta) override;
  AAX_Result TouchParameter(const char* id) override;
  AAX_Result ReleaseParameter(const char* id) override;
  AAX_Result UpdateTouchState(const char* id, bool touched) override;
  AAX_Result UpdatePosition(const char* id, double normalised, int32_t source) override;
  AAX_Result UpdatePositionRelative(const char* id, double delta) override;
  AAX_Result GenerateCoefficients() override;
  AAX_Result ChangeCount(int32_t* count) const override;
  AAX_Result ChunkCount(int32_t* count) const override;
  AAX_Result ChunkIdAt(int32_t index, int32_t* id) const override;
  AAX_Result MeasureChunk(int32_t id, uint32_t* size) const override;
  AAX_Result FillChunk(int32_t id, AAX_ChunkHeader* record) const override;
  AAX_Result LoadChunk(int32_t id, const AAX_ChunkHeader* record) override;
  AAX_Result CompareChunk(const AAX_ChunkHeader* record, bool* equal) const override;
  AAX_Result InitInstanceField(int32_t field, void* data, uint32_t size) override;

  // Hooks for the plug-in adapter: the initialisation step that creates the host parameters, and the
  // host's update of one parameter (the base only updates the host parameter and counts the change).
  virtual AAX_Result DefineHostParameters() { return aax_status::kOk; }
  virtual AAX_Result ApplyHostValue(const char* id, double normalised, int32_t source);

  int32_t Changes() const { return changeCount.load(); }

 protected:
  AAX_CParameterManager parameters;
  std::unique_ptr<AAX_VController> controller;
  std::unique_ptr<AAX_VAutomationDelegate> automation;
  std::unique_ptr<AAX_VTransport> hostTransport;
  std::atomic<int32_t> changeCount{0};

 private:
  std::atomic<uint32_t> references_{1};
};

class AAX_CIPlugParameters : public AAX_CEffectParameters {
 public:
  AAX_CIPlugParameters();
  ~AAX_CIPlugParameters() override;

  // Field 8 receives the address of this object; other fields are zeroed.
  AAX_Result InitInstanceField(int32_t field, void* data, uint32_t size) override;
  virtual void RenderBlock(AAX_RenderContext* context) { (void)context; }
};
