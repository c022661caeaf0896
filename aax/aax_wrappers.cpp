/*
 * Implements the host-object wrappers. Each forwards a call to the host interface it holds and
 * returns kHostObjectMissing when it holds none. The collection and the host services are created
 * through the root's component factory. Every other wrapper is built around an object the host
 * hands back. Descriptors own the child wrappers they create, so a returned child pointer stays
 * valid as long as its parent wrapper lives.
 */
#include "aax/aax_wrappers.h"

#include <stdexcept>

namespace {

// The status every forwarding method returns when its host object was never obtained.
constexpr AAX_Result kMissing = aax_status::kHostObjectMissing;

// Creates a host object through the root's component factory; null when the root has no factory or the
// factory makes nothing. A root that answers the query with a null factory is a broken host: that throws.
void* CreateThroughFactory(AAX_IUnknown* root, const AAX_Uid& classId, const AAX_Uid& iid) {
  void* out = nullptr;
  // A failed query, or a null root, yields null without touching the factory, so callers treat an
  // unsupported factory like a missing object.
  if (!root || root->QueryInterface(aax_uid::kComponentFactory, &out) != aax_status::kOk) return nullptr;
  auto* factory = static_cast<AAX_IComponentFactoryHost*>(out);
  if (!factory) throw std::runtime_error("the host answered the factory query with no factory");
  void* created = nullptr;
  // A non-ok status discards whatever the factory may have written, so any failure reaches the
  // caller as null.
  if (factory->CreateInstance(classId, iid, &created) != aax_status::kOk) created = nullptr;
  // The reference that QueryInterface added to the factory is dropped whether or not creation
  // succeeded. Only the created object's reference leaves this function.
  factory->Release();
  return created;
}

}  // namespace

AAX_VPropertyMap::AAX_VPropertyMap(AAX_IUnknown* unknown) : AAX_VHostObject(unknown, aax_uid::kPropertyMap) {
  KeepSecond(unknown, aax_uid::kPropertyMap2);
}
AAX_Result AAX_VPropertyMap::AddProperty(uint32_t id, int32_t value) {
  // Forwards to the host map, or reports kMissing when the descriptor gave no map.
  return object_ ? object_->AddProperty(id, value) : kMissing;
}

AAX_VComponentDescriptor::AAX_VComponentDescriptor(AAX_IUnknown* unknown)
    : AAX_VHostObject(unknown, aax_uid::kComponentDescriptor) {
  KeepSecond(unknown, aax_uid::kComponentDescriptor2);
}
AAX_Result AAX_VComponentDescriptor::AddAudioIn(int32_t field) {
  return object_ ? object_->AddAudioIn(field) : kMissing;
}
AAX_Result AAX_VComponentDescriptor::AddAudioOut(int32_t field) {
  return object_ ? object_->AddAudioOut(field) : kMissing;
}
AAX_Result AAX_VComponentDescriptor::AddBufferLength(int32_t field) {
  return object_ ? object_->AddBufferLength(field) : kMissing;
}
AAX_Result AAX_VComponentDescriptor::AddAuxOutputStem(int32_t field, int32_t stem, const char* name) {
  return object_ ? object_->AddAuxOutputStem(field, stem, name) : kMissing;
}
AAX_Result AAX_VComponentDescriptor::AddPrivateData(int32_t field, int32_t bytes, uint32_t options) {
  return object_ ? object_->AddPrivateData(field, bytes, options) : kMissing;
}
AAX_Result AAX_VComponentDescriptor::AddMeters(int32_t field, const uint32_t* ids, uint32_t count) {
  return object_ ? object_->AddMeters(field, ids, count) : kMissing;
}
AAX_Result AAX_VComponentDescriptor::AddMidiNode(int32_t field, int32_t nodeType, const char* name,
                                                 uint32_t mask) {
  return object_ ? object_->AddMidiNode(field, nodeType, name, mask) : kMissing;
}
AAX_VPropertyMap* AAX_VComponentDescriptor::NewPropertyMap() {
  AAX_IUnknown* map = object_ ? object_->NewPropertyMap() : nullptr;
  // A wrapper is stored even when the host returned no map, so the caller gets a wrapper rather
  // than null, and its calls report kMissing. The descriptor owns it through maps_.
  maps_.push_back(std::make_unique<AAX_VPropertyMap>(map));
  if (map) map->Release();  // the wrapper holds its own reference
  return maps_.back().get();
}
AAX_Result AAX_VComponentDescriptor::AddProcessProc(AAX_RenderProc proc, AAX_VPropertyMap* properties) {
  if (!object_) return kMissing;
  // A null properties argument forwards null. The three trailing arguments are always passed as
  // null here.
  return object_->AddProcessProc(proc, properties ? properties->Get() : nullptr, nullptr, nullptr, nullptr);
}

AAX_VEffectDescriptor::AAX_VEffectDescriptor(AAX_IUnknown* unknown)
    : AAX_VHostObject(unknown, aax_uid::kEffectDescriptor) {
  KeepSecond(unknown, aax_uid::kEffectDescriptor2);
}
AAX_VComponentDescriptor* AAX_VEffectDescriptor::NewComponentDescriptor() {
  // As with property maps, a wrapper is stored and returned even when the host created no
  // component descriptor.
  AAX_IUnknown* component = object_ ? object_->NewComponentDescriptor() : nullptr;
  components_.push_back(std::make_unique<AAX_VComponentDescriptor>(component));
  if (component) component->Release();
  return components_.back().get();
}
AAX_Result AAX_VEffectDescriptor::AddComponent(AAX_VComponentDescriptor* component) {
  // A component wrapper with no host object is refused with kMissing instead of handing the host a
  // null component.
  if (!object_ || !component || !component->Present()) return kMissing;
  return object_->AddComponent(component->Get());
}
AAX_Result AAX_VEffectDescriptor::AddName(const char* name) {
  return object_ ? object_->AddName(name) : kMissing;
}
AAX_Result AAX_VEffectDescriptor::AddCategory(uint32_t category) {
  return object_ ? object_->AddCategory(category) : kMissing;
}
AAX_Result AAX_VEffectDescriptor::AddCreationProc(AAX_CreationProc proc, int32_t procId) {
  return object_ ? object_->AddCreationProc(proc, procId) : kMissing;
}

AAX_VCollection::AAX_VCollection(AAX_IUnknown* hostRoot) : root_(hostRoot) {
  // The root reference is taken before the factory is used, so the root stays alive across the
  // factory calls.
  if (root_) root_->AddRef();
  try {
    collection_ = static_cast<AAX_ICollectionHost*>(
        CreateThroughFactory(root_, aax_uid::kCollectionClass, aax_uid::kCollection));
  } catch (...) {
    // A constructor that throws never runs its destructor, so the root reference taken above must
    // be released here before rethrowing.
    if (root_) root_->Release();
    throw;
  }
}

AAX_VCollection::~AAX_VCollection() {
  // The effect descriptor wrappers, with their child wrappers, drop their host references first.
  // The collection and then the root are released after them.
  descriptors_.clear();
  if (collection_) collection_->Release();
  if (root_) root_->Release();
}

AAX_VEffectDescriptor* AAX_VCollection::NewEffectDescriptor() {
  AAX_IUnknown* descriptor = collection_ ? collection_->NewEffectDescriptor() : nullptr;
  // Unlike the descriptor factories above, a missing host descriptor returns null and stores no
  // wrapper. Callers of this method must check the result.
  if (!descriptor) return nullptr;
  descriptors_.push_back(std::make_unique<AAX_VEffectDescriptor>(descriptor));
  descriptor->Release();
  return descriptors_.back().get();
}
AAX_Result AAX_VCollection::AddEffect(const char* effectId, AAX_VEffectDescriptor* descriptor) {
  // Refuses a null or empty descriptor wrapper with kMissing, as AddComponent does for components.
  if (!collection_ || !descriptor || !descriptor->Present()) return kMissing;
  return collection_->AddEffect(effectId, descriptor->Get());
}
AAX_Result AAX_VCollection::SetManufacturerName(const char* name) {
  return collection_ ? collection_->SetManufacturerName(name) : kMissing;
}
AAX_Result AAX_VCollection::AddPackageName(const char* name) {
  return collection_ ? collection_->AddPackageName(name) : kMissing;
}
AAX_Result AAX_VCollection::SetPackageVersion(uint32_t version) {
  return collection_ ? collection_->SetPackageVersion(version) : kMissing;
}

AAX_VController::AAX_VController(AAX_IUnknown* controller)
    : AAX_VHostObject(controller, aax_uid::kController) {
  KeepSecond(controller, aax_uid::kController2);
}
AAX_Result AAX_VController::GetSampleRate(float* rate) const {
  return object_ ? object_->GetSampleRate(rate) : kMissing;
}
AAX_Result AAX_VController::GetInputStemFormat(int32_t* stem) const {
  return object_ ? object_->GetInputStemFormat(stem) : kMissing;
}
AAX_Result AAX_VController::GetOutputStemFormat(int32_t* stem) const {
  return object_ ? object_->GetOutputStemFormat(stem) : kMissing;
}
AAX_Result AAX_VController::SetSignalLatency(int32_t samples) {
  return object_ ? object_->SetSignalLatency(samples) : kMissing;
}

AAX_VAutomationDelegate::AAX_VAutomationDelegate(AAX_IUnknown* controller)
    : AAX_VHostObject(controller, aax_uid::kAutomationDelegate) {}
AAX_Result AAX_VAutomationDelegate::PostSetValueRequest(const char* id, double normalised) {
  return object_ ? object_->PostSetValueRequest(id, normalised) : kMissing;
}
AAX_Result AAX_VAutomationDelegate::PostCurrentValue(const char* id, double normalised) {
  return object_ ? object_->PostCurrentValue(id, normalised) : kMissing;
}
AAX_Result AAX_VAutomationDelegate::PostTouchRequest(const char* id) {
  return object_ ? object_->PostTouchRequest(id) : kMissing;
}
AAX_Result AAX_VAutomationDelegate::PostReleaseRequest(const char* id) {
  return object_ ? object_->PostReleaseRequest(id) : kMissing;
}

AAX_VTransport::AAX_VTransport(AAX_IUnknown* controller) : AAX_VHostObject(controller, aax_uid::kTransport) {
  KeepSecond(controller, aax_uid::kTransport2);
}

AAX_VViewContainer::AAX_VViewContainer(AAX_IUnknown* container)
    : AAX_VHostObject(container, aax_uid::kViewContainer) {}
void* AAX_VViewContainer::NativeView() const { return object_ ? object_->NativeView() : nullptr; }
AAX_Result AAX_VViewContainer::GetModifiers(uint32_t* modifiers) const {
  // Without a container, modifier and mouse-down queries report kNotSupported rather than
  // kMissing.
  return object_ ? object_->GetModifiers(modifiers) : aax_status::kNotSupported;
}
AAX_Result AAX_VViewContainer::SetViewSize(float vertical, float horizontal) {
  // A resize with no container succeeds silently, so sizing an editor that has no host view is not
  // an error.
  return object_ ? object_->SetViewSize(vertical, horizontal) : aax_status::kOk;
}
AAX_Result AAX_VViewContainer::ParameterMouseDown(const char* id, uint32_t modifiers) {
  return object_ ? object_->ParameterMouseDown(id, modifiers) : aax_status::kNotSupported;
}

AAX_VHostServices::AAX_VHostServices(AAX_IUnknown* hostRoot) : root_(hostRoot) {
  // Follows the same reference and exception pattern as the collection constructor.
  if (root_) root_->AddRef();
  try {
    services_ = static_cast<AAX_IHostServicesHost*>(
        CreateThroughFactory(root_, aax_uid::kHostServicesClass, aax_uid::kHostServices));
  } catch (...) {
    if (root_) root_->Release();
    throw;
  }
}

AAX_VHostServices::~AAX_VHostServices() {
  // The services object is released before the root it was created through.
  if (services_) services_->Release();
  if (root_) root_->Release();
}
