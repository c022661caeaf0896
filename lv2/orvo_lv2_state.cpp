// The LV2 adapter's state side: the effect's JSON state document as one atom:String property.
#include <cstring>
#include <string>

#include "lv2/orvo_lv2.h"

namespace orvo_lv2 {

LV2_State_Status OrvoLv2::Save(LV2_State_Store_Function store, LV2_State_Handle handle) {
  if (documentKey == 0 || store == nullptr) return LV2_STATE_ERR_NO_FEATURE;
  StateChunk chunk;
  {
    IPlugLockGuard guard(*plugin);
    ApplyControlPorts();
    if (!plugin->SerializeState(chunk)) return LV2_STATE_ERR_UNKNOWN;
  }
  std::string text;
  if (chunk.ReadString(0, &text) < 0) return LV2_STATE_ERR_UNKNOWN;
  // An atom:String carries its terminating zero.
  return store(handle, documentKey, text.c_str(), text.size() + 1, stringType,
               LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
}

LV2_State_Status OrvoLv2::Restore(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle) {
  if (documentKey == 0 || retrieve == nullptr) return LV2_STATE_ERR_NO_FEATURE;
  size_t size = 0;
  uint32_t type = 0, flags = 0;
  const void* value = retrieve(handle, documentKey, &size, &type, &flags);
  if (value == nullptr) return LV2_STATE_ERR_NO_PROPERTY;
  if (type != stringType) return LV2_STATE_ERR_BAD_TYPE;
  // The text must fill the value exactly, up to its one terminating zero.
  const char* bytes = static_cast<const char*>(value);
  if (size == 0 || bytes[size - 1] != '\0' || std::strlen(bytes) != size - 1) return LV2_STATE_ERR_UNKNOWN;
  // A host restoring a session expects all of its settings or none: a damaged document changes nothing.
  if (!plugin->RestoreDocument(std::string(bytes, size - 1), TarvikOrvo::DocumentCheck::kStrict))
    return LV2_STATE_ERR_UNKNOWN;
  MarkPortsSeen();
  return LV2_STATE_SUCCESS;
}

}  // namespace orvo_lv2
