/*
 * Implements the recording objects a module fills while describing itself. HostRoot hands out a
 * new HostComponentFactory, which creates collections, effect and component descriptors, property
 * maps and host services by class identifier. Each Add call appends what is declared to public
 * fields. Child objects handed back are adopted only if they are of the host's own type, and the
 * parent then holds a reference that keeps them alive. Component field declarations later drive
 * EffectInstance::Impl::BuildRenderContext.
 */
#include "host/host_description.h"

namespace orvo_host {
namespace {

// Keeps the reference a module hands over with a child object, if it is one of ours.
template <class T>
Ref<T> Adopt(AAX_IUnknown* unknown) {
  // dynamic_cast yields null for a null pointer or an object of another type, giving an empty Ref.
  // AddComponent and AddEffect reject that, while AddProcessProc stores the empty map.
  T* object = dynamic_cast<T*>(unknown);
  if (object) object->AddRef();
  return Ref<T>(object);
}

}  // namespace

AAX_Result HostPropertyMap::AddProperty(uint32_t id, int32_t value) {
  properties.emplace_back(id, value);
  return aax_status::kOk;
}

AAX_Result HostComponentDescriptor::AddAudioIn(int32_t field) {
  // Fields are kept in declaration order, with bytes and node type set to 0. Duplicate indices are
  // all kept, so in BuildRenderContext the later declaration sets the slot.
  fields.push_back({FieldDeclaration::AudioIn, field, 0, 0});
  return aax_status::kOk;
}

AAX_Result HostComponentDescriptor::AddAudioOut(int32_t field) {
  fields.push_back({FieldDeclaration::AudioOut, field, 0, 0});
  return aax_status::kOk;
}

AAX_Result HostComponentDescriptor::AddBufferLength(int32_t field) {
  fields.push_back({FieldDeclaration::BufferLength, field, 0, 0});
  return aax_status::kOk;
}

AAX_Result HostComponentDescriptor::AddAuxOutputStem(int32_t, int32_t, const char*) {
  // Auxiliary outputs are accepted but not rendered: this host routes only the main stems.
  return aax_status::kOk;
}

AAX_Result HostComponentDescriptor::AddPrivateData(int32_t field, int32_t bytes, uint32_t) {
  // Negative sizes are refused. Zero is accepted, and BuildRenderContext then allocates one byte.
  if (bytes < 0) return aax_status::kNotSupported;
  fields.push_back({FieldDeclaration::PrivateData, field, bytes, 0});
  return aax_status::kOk;
}

AAX_Result HostComponentDescriptor::AddMeters(int32_t field, const uint32_t*, uint32_t) {
  fields.push_back({FieldDeclaration::Meters, field, 0, 0});
  return aax_status::kOk;
}

AAX_Result HostComponentDescriptor::AddMidiNode(int32_t field, int32_t nodeType, const char*, uint32_t) {
  // The node type is recorded, but BuildRenderContext gives every MIDI node the same
  // transport-only node.
  fields.push_back({FieldDeclaration::MidiNode, field, 0, nodeType});
  return aax_status::kOk;
}

AAX_IUnknown* HostComponentDescriptor::NewPropertyMap() { return new HostPropertyMap(); }

AAX_Result HostComponentDescriptor::AddProcessProc(AAX_RenderProc proc, AAX_IUnknown* map, void*, void*,
                                                   void*) {
  // A later process procedure replaces the earlier one along with its property map.
  if (!proc) return aax_status::kHostObjectMissing;
  processProc = proc;
  properties = Adopt<HostPropertyMap>(map);
  return aax_status::kOk;
}

AAX_IUnknown* HostEffectDescriptor::NewComponentDescriptor() { return new HostComponentDescriptor(); }

AAX_Result HostEffectDescriptor::AddComponent(AAX_IUnknown* component) {
  Ref<HostComponentDescriptor> adopted = Adopt<HostComponentDescriptor>(component);
  if (!adopted) return aax_status::kHostObjectMissing;
  components.push_back(adopted);
  return aax_status::kOk;
}

AAX_Result HostEffectDescriptor::AddName(const char* name) {
  names.emplace_back(name ? name : "");
  return aax_status::kOk;
}

AAX_Result HostEffectDescriptor::AddCategory(uint32_t category) {
  categories.push_back(category);
  return aax_status::kOk;
}

AAX_Result HostEffectDescriptor::AddCreationProc(AAX_CreationProc proc, int32_t procId) {
  if (!proc) return aax_status::kHostObjectMissing;
  // A repeated procId replaces the earlier creation procedure.
  creationProcs[procId] = proc;
  return aax_status::kOk;
}

AAX_IUnknown* HostCollection::NewEffectDescriptor() { return new HostEffectDescriptor(); }

AAX_Result HostCollection::AddEffect(const char* effectId, AAX_IUnknown* descriptor) {
  Ref<HostEffectDescriptor> adopted = Adopt<HostEffectDescriptor>(descriptor);
  // The descriptor is adopted before effectId is checked, so with a null id the Ref drops the
  // reference it took.
  if (!adopted || !effectId) return aax_status::kHostObjectMissing;
  effects.emplace_back(effectId, adopted);
  return aax_status::kOk;
}

AAX_Result HostCollection::SetManufacturerName(const char* name) {
  manufacturer = name ? name : "";
  return aax_status::kOk;
}

AAX_Result HostCollection::AddPackageName(const char* name) {
  packageNames.emplace_back(name ? name : "");
  return aax_status::kOk;
}

AAX_Result HostCollection::SetPackageVersion(uint32_t version) {
  packageVersion = version;
  return aax_status::kOk;
}

// out is cleared first, so every failure leaves it null. Release drops the reference the object
// was created with; the object survives only through a reference the successful query handed out.
AAX_Result HostComponentFactory::CreateInstance(const AAX_Uid& classId, const AAX_Uid& iid, void** out) {
  if (!out) return aax_status::kHostObjectMissing;
  *out = nullptr;
  AAX_IUnknown* created = nullptr;
  if (classId == aax_uid::kCollectionClass)
    created = new HostCollection();
  else if (classId == aax_uid::kEffectDescriptorClass)
    created = new HostEffectDescriptor();
  else if (classId == aax_uid::kComponentDescriptorClass)
    created = new HostComponentDescriptor();
  else if (classId == aax_uid::kPropertyMapClass)
    created = new HostPropertyMap();
  else if (classId == aax_uid::kHostServicesClass)
    created = new HostServices();
  // An unknown class identifier gives kNoInterface.
  if (!created) return aax_status::kNoInterface;
  const AAX_Result result = created->QueryInterface(iid, out);
  created->Release();
  return result;
}

AAX_Result HostRoot::QueryInterface(const AAX_Uid& iid, void** out) {
  // A null out gives kNoInterface here, whereas the factory returns kHostObjectMissing.
  if (!out) return aax_status::kNoInterface;
  *out = nullptr;
  if (iid == aax_uid::kComponentFactory) {
    *out = static_cast<AAX_IComponentFactoryHost*>(new HostComponentFactory());
    return aax_status::kOk;
  }
  return HostObject<AAX_IUnknown>::QueryInterface(iid, out);
}

}  // namespace orvo_host
