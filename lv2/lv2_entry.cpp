// The library's one export, lv2_descriptor: the mono and the stereo plug-in, each a set of C callbacks over
// an OrvoLv2. No exception crosses into the host: a failed instantiation returns null.
#include <lv2/core/lv2.h>
#include <lv2/state/state.h>

#include <string_view>

#include "lv2/orvo_lv2.h"

namespace {

using orvo_lv2::OrvoLv2;

OrvoLv2* Self(LV2_Handle instance) { return static_cast<OrvoLv2*>(instance); }

template <int Channels>
LV2_Handle Instantiate(const LV2_Descriptor*, double rate, const char*, const LV2_Feature* const* features) {
  try {
    return new OrvoLv2(Channels, rate, features);
  } catch (...) {
    return nullptr;
  }
}

void ConnectPort(LV2_Handle instance, uint32_t port, void* data) { Self(instance)->ConnectPort(port, data); }
void Activate(LV2_Handle instance) {
  try {
    Self(instance)->Activate();
  } catch (...) {
    // The instance keeps its current engine when a fresh one cannot be made.
  }
}
void Run(LV2_Handle instance, uint32_t frames) { Self(instance)->Run(frames); }
void Deactivate(LV2_Handle instance) { Self(instance)->Deactivate(); }
void Cleanup(LV2_Handle instance) { delete Self(instance); }

LV2_State_Status Save(LV2_Handle instance, LV2_State_Store_Function store, LV2_State_Handle handle, uint32_t,
                      const LV2_Feature* const*) {
  try {
    return Self(instance)->Save(store, handle);
  } catch (...) {
    return LV2_STATE_ERR_UNKNOWN;
  }
}

LV2_State_Status Restore(LV2_Handle instance, LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle,
                         uint32_t, const LV2_Feature* const*) {
  try {
    return Self(instance)->Restore(retrieve, handle);
  } catch (...) {
    return LV2_STATE_ERR_UNKNOWN;
  }
}

const LV2_State_Interface stateInterface = {Save, Restore};

const void* ExtensionData(const char* uri) {
  return std::string_view(uri) == LV2_STATE__interface ? &stateInterface : nullptr;
}

const LV2_Descriptor descriptors[] = {
    {orvo_lv2::kMonoUri, Instantiate<1>, ConnectPort, Activate, Run, Deactivate, Cleanup, ExtensionData},
    {orvo_lv2::kStereoUri, Instantiate<2>, ConnectPort, Activate, Run, Deactivate, Cleanup, ExtensionData},
};

}  // namespace

LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index) {
  return index < sizeof descriptors / sizeof descriptors[0] ? &descriptors[index] : nullptr;
}
