// The module's wrappers of host objects (AAX_V*). Each holds one reference to its host object and forwards
// every call; without the host object a call returns -20004 (the view container answers its modifier and
// mouse-down queries with -20009 and its other calls with 0). Wrappers made through a parent wrapper belong
// to it and go with it.
#pragma once

#include <memory>
#include <vector>

#include "aax/aax_interfaces.h"
#include "editor/host_view.h"

// One host object held by interface identifier, with an optional second interface kept when answered.
template <class I>
class AAX_VHostObject {
 public:
  AAX_VHostObject(AAX_IUnknown* unknown, const AAX_Uid& iid) {
    void* out = nullptr;
    if (unknown && unknown->QueryInterface(iid, &out) == aax_status::kOk) object_ = static_cast<I*>(out);
  }
  AAX_VHostObject(const AAX_VHostObject&) = delete;
  AAX_VHostObject& operator=(const AAX_VHostObject&) = delete;
  ~AAX_VHostObject() {
    if (object_) object_->Release();
    if (second_) second_->Release();
  }
  I* Get() const { return object_; }
  bool Present() const { return object_ != nullptr; }

 protected:
  void KeepSecond(AAX_IUnknown* unknown, const AAX_Uid& iid) {
    void* out = nullptr;
    if (unknown && unknown->QueryInterface(iid, &out) == aax_status::kOk)
      second_ = static_cast<AAX_IUnknown*>(out);
  }
  I* object_ = nullptr;

 private:
  AAX_IUnknown* second_ = nullptr;
};

class AAX_VPropertyMap : public AAX_VHostObject<AAX_IPropertyMapHost> {
 public:
  explicit AAX_VPropertyMap(AAX_IUnknown* unknown);
  AAX_Result AddProperty(uint32_t id, int32_t value);
};

class AAX_VComponentDescriptor : public AAX_VHostObject<AAX_IComponentDescriptorHost> {
 public:
  explicit AAX_VComponentDescriptor(AAX_IUnknown* unknown);
  AAX_Result AddAudioIn(int32_t field);
  AAX_Result AddAudioOut(int32_t field);
  AAX_Result AddBufferLength(int32_t field);
  AAX_Result AddAuxOutputStem(int32_t field, int32_t stem, const char* name);
  AAX_Result AddPrivateData(int32_t field, int32_t bytes, uint32_t options);
  AAX_Result AddMeters(int32_t field, const uint32_t* ids, uint32_t count);
  AAX_Result AddMidiNode(int32_t field, int32_t nodeType, const char* name, uint32_t channelMask);
  // A new property map wrapper owned by this descriptor (its host object may be missing).
  AAX_VPropertyMap* NewPropertyMap();
  AAX_Result AddProcessProc(AAX_RenderProc proc, AAX_VPropertyMap* properties);

 private:
  std::vector<std::unique_ptr<AAX_VPropertyMap>> maps_;
};

class AAX_VEffectDescriptor : public AAX_VHostObject<AAX_IEffectDescriptorHost> {
 public:
  explicit AAX_VEffectDescriptor(AAX_IUnknown* unknown);
  AAX_VComponentDescriptor* NewComponentDescriptor();
  AAX_Result AddComponent(AAX_VComponentDescriptor* component);
  AAX_Result AddName(const char* name);
  AAX_Result AddCategory(uint32_t category);
  AAX_Result AddCreationProc(AAX_CreationProc proc, int32_t procId);

 private:
  std::vector<std::unique_ptr<AAX_VComponentDescriptor>> components_;
};

// Made on the host root object: the collection is created through the host's component factory.
class AAX_VCollection {
 public:
  // Throws when the root answers the factory query with a null factory.
  explicit AAX_VCollection(AAX_IUnknown* hostRoot);
  ~AAX_VCollection();
  AAX_VCollection(const AAX_VCollection&) = delete;
  AAX_VCollection& operator=(const AAX_VCollection&) = delete;

  AAX_VEffectDescriptor* NewEffectDescriptor();  // null when the host gives none
  AAX_Result AddEffect(const char* effectId, AAX_VEffectDescriptor* descriptor);
  AAX_Result SetManufacturerName(const char* name);
  AAX_Result AddPackageName(const char* name);
  AAX_Result SetPackageVersion(uint32_t version);
  AAX_IUnknown* HostCollection() const { return collection_; }

 private:
  AAX_IUnknown* root_ = nullptr;
  AAX_ICollectionHost* collection_ = nullptr;
  std::vector<std::unique_ptr<AAX_VEffectDescriptor>> descriptors_;
};

class AAX_VController : public AAX_VHostObject<AAX_IControllerHost> {
 public:
  explicit AAX_VController(AAX_IUnknown* controller);
  AAX_Result GetSampleRate(float* rate) const;
  AAX_Result GetInputStemFormat(int32_t* stem) const;
  AAX_Result GetOutputStemFormat(int32_t* stem) const;
  AAX_Result SetSignalLatency(int32_t samples);
};

class AAX_VAutomationDelegate : public AAX_VHostObject<AAX_IAutomationDelegateHost> {
 public:
  explicit AAX_VAutomationDelegate(AAX_IUnknown* controller);
  AAX_Result PostSetValueRequest(const char* id, double normalised);
  AAX_Result PostCurrentValue(const char* id, double normalised);
  AAX_Result PostTouchRequest(const char* id);
  AAX_Result PostReleaseRequest(const char* id);
};

class AAX_VTransport : public AAX_VHostObject<AAX_ITransportHost> {
 public:
  explicit AAX_VTransport(AAX_IUnknown* controller);
};

// The editor reaches the host's view through it (editor/host_view.h).
class AAX_VViewContainer final : public AAX_VHostObject<AAX_IViewContainerHost>, public IHostView {
 public:
  explicit AAX_VViewContainer(AAX_IUnknown* container);
  void* NativeView() const;
  AAX_Result GetModifiers(uint32_t* modifiers) const override;
  AAX_Result SetViewSize(float vertical, float horizontal) override;
  AAX_Result ParameterMouseDown(const char* id, uint32_t modifiers) override;
};

// Made on the host root object at start-up, released at shutdown.
class AAX_VHostServices {
 public:
  explicit AAX_VHostServices(AAX_IUnknown* hostRoot);
  ~AAX_VHostServices();
  AAX_VHostServices(const AAX_VHostServices&) = delete;
  AAX_VHostServices& operator=(const AAX_VHostServices&) = delete;
  bool Present() const { return services_ != nullptr; }

 private:
  AAX_IUnknown* root_ = nullptr;
  AAX_IHostServicesHost* services_ = nullptr;
};
