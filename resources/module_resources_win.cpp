// Windows: the pictures are resources of the binary (module.rc), mapped by the loader; registration has
// nothing to do, and the bytes are read back from the binary that holds this code.
#include "platform/win32.h"
#include "resources/module_resources.h"

namespace {

HMODULE ThisBinary() {
  HMODULE module = nullptr;
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCSTR>(&ThisBinary), &module);
  return module;
}

std::span<const unsigned char> Bytes(WORD id) {
  HMODULE module = ThisBinary();
  HRSRC resource = FindResourceA(module, MAKEINTRESOURCEA(id), "PNG");
  if (!resource) return {};
  const void* bytes = LockResource(LoadResource(module, resource));
  return {static_cast<const unsigned char*>(bytes), SizeofResource(module, resource)};
}

}  // namespace

std::span<const ModuleImage> ModuleImages() {
  static const ModuleImage images[] = {
      {kBackgroundId, "resources/img/bkg.png", Bytes(kBackgroundId)},
      {kKnobId, "resources/img/knob.png", Bytes(kKnobId)},
      {kMediumKnobId, "resources/img/knob2.png", Bytes(kMediumKnobId)},
      {kSwitchId, "resources/img/on-off.png", Bytes(kSwitchId)},
      {kLampId, "resources/img/led.png", Bytes(kLampId)},
      {kSmallKnobId, "resources/img/white-knob.png", Bytes(kSmallKnobId)},
  };
  return images;
}

void RegisterModuleResources(HMODULE) {}
void UnregisterModuleResources(HMODULE) {}
