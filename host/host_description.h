// The host objects a module describes its effect into: root, component factory, collection, effect and
// component descriptors, property maps and host services. They only record what the module declares.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "host/host_object.h"

namespace orvo_host {

class HostPropertyMap : public HostObject<AAX_IPropertyMapHost> {
 public:
  HostPropertyMap() : HostObject({aax_uid::kPropertyMap, aax_uid::kPropertyMap2}) {}
  AAX_Result AddProperty(uint32_t id, int32_t value) override;

  std::vector<std::pair<uint32_t, int32_t>> properties;
};

// What one field of the render context holds.
struct FieldDeclaration {
  enum Kind { AudioIn, AudioOut, BufferLength, PrivateData, MidiNode, Meters } kind;
  int32_t field;
  int32_t bytes;     // private data
  int32_t nodeType;  // MIDI node: 0 input, 2 global, 3 transport
};

class HostComponentDescriptor : public HostObject<AAX_IComponentDescriptorHost> {
 public:
  HostComponentDescriptor() : HostObject({aax_uid::kComponentDescriptor, aax_uid::kComponentDescriptor2}) {}
  AAX_Result AddAudioIn(int32_t field) override;
  AAX_Result AddAudioOut(int32_t field) override;
  AAX_Result AddBufferLength(int32_t field) override;
  AAX_Result AddAuxOutputStem(int32_t field, int32_t stem, const char* name) override;
  AAX_Result AddPrivateData(int32_t field, int32_t bytes, uint32_t options) override;
  AAX_Result AddMeters(int32_t field, const uint32_t* ids, uint32_t count) override;
  AAX_Result AddMidiNode(int32_t field, int32_t nodeType, const char* name, uint32_t channelMask) override;
  AAX_IUnknown* NewPropertyMap() override;
  AAX_Result AddProcessProc(AAX_RenderProc proc, AAX_IUnknown* properties, void* initProc,
                            void* backgroundProc, void* procIdOut) override;

  std::vector<FieldDeclaration> fields;
  AAX_RenderProc processProc = nullptr;
  Ref<HostPropertyMap> properties;
};

class HostEffectDescriptor : public HostObject<AAX_IEffectDescriptorHost> {
 public:
  HostEffectDescriptor() : HostObject({aax_uid::kEffectDescriptor, aax_uid::kEffectDescriptor2}) {}
  AAX_IUnknown* NewComponentDescriptor() override;
  AAX_Result AddComponent(AAX_IUnknown* component) override;
  AAX_Result AddName(const char* name) override;
  AAX_Result AddCategory(uint32_t category) override;
  AAX_Result AddCreationProc(AAX_CreationProc proc, int32_t procId) override;

  std::vector<Ref<HostComponentDescriptor>> components;
  std::vector<std::string> names;
  std::vector<uint32_t> categories;
  std::map<int32_t, AAX_CreationProc> creationProcs;
};

// The collection also answers the plug-in definition identifier: it is what registration hands back.
class HostCollection : public HostObject<AAX_ICollectionHost> {
 public:
  HostCollection() : HostObject({aax_uid::kCollection, aax_uid::kPluginDefinition}) {}
  AAX_IUnknown* NewEffectDescriptor() override;
  AAX_Result AddEffect(const char* effectId, AAX_IUnknown* descriptor) override;
  AAX_Result SetManufacturerName(const char* name) override;
  AAX_Result AddPackageName(const char* name) override;
  AAX_Result SetPackageVersion(uint32_t version) override;

  std::vector<std::pair<std::string, Ref<HostEffectDescriptor>>> effects;
  std::string manufacturer;
  std::vector<std::string> packageNames;
  uint32_t packageVersion = 0;
};

class HostServices : public HostObject<AAX_IHostServicesHost> {
 public:
  HostServices() : HostObject({aax_uid::kHostServices}) {}
};

class HostComponentFactory : public HostObject<AAX_IComponentFactoryHost> {
 public:
  HostComponentFactory() : HostObject({aax_uid::kComponentFactory}) {}
  AAX_Result CreateInstance(const AAX_Uid& classId, const AAX_Uid& iid, void** out) override;
};

// The root object handed to every export; it answers the component factory identifier.
class HostRoot : public HostObject<AAX_IUnknown> {
 public:
  HostRoot() : HostObject({}) {}
  AAX_Result QueryInterface(const AAX_Uid& iid, void** out) override;
};

}  // namespace orvo_host
