// IPlugAAX state bridge: the plug-in's state as one host chunk. The chunk data is exactly what
// SerializeState writes, with no header of the adapter's own.
#include <algorithm>
#include <cstring>
#include <vector>

#include "aax/iplug_aax.h"

bool IPlugAAX::SerializeInto(StateChunk& chunk) const {
  // Serialising reads the parameters under the plug-in's own lock; it changes nothing the host sees.
  return const_cast<IPlugAAX*>(this)->SerializeState(chunk);
}

AAX_Result IPlugAAX::ChunkCount(int32_t* count) const {
  if (count) *count = 1;
  return aax_status::kOk;
}

AAX_Result IPlugAAX::ChunkIdAt(int32_t index, int32_t* id) const {
  if (index != 0) {
    if (id) *id = 0;
    return aax_status::kChunkIndexOutOfRange;
  }
  if (id) *id = uniqueId;
  return aax_status::kOk;
}

AAX_Result IPlugAAX::MeasureChunk(int32_t id, uint32_t* size) const {
  if (id != uniqueId) {
    if (size) *size = 0;
    return aax_status::kForeignChunk;
  }
  StateChunk chunk;
  if (SerializeInto(chunk) && size) *size = static_cast<uint32_t>(chunk.Length());
  return aax_status::kOk;
}

AAX_Result IPlugAAX::FillChunk(int32_t id, AAX_ChunkHeader* record) const {
  if (id != uniqueId || !record) return aax_status::kForeignChunk;
  StateChunk chunk;
  if (!SerializeInto(chunk)) return aax_status::kForeignChunk;
  // A host that states the room it allocated (a positive size, normally the measured one) is never
  // written past it: a parameter change between measuring and filling can lengthen the document.
  if (record->size > 0 && chunk.Length() > record->size) return aax_status::kForeignChunk;
  record->size = chunk.Length();
  if (chunk.Length() > 0)
    std::memcpy(AAX_ChunkData(record), chunk.Bytes(), static_cast<size_t>(chunk.Length()));
  return aax_status::kOk;
}

AAX_Result IPlugAAX::LoadChunk(int32_t id, const AAX_ChunkHeader* record) {
  if (id != uniqueId || !record) return aax_status::kForeignChunk;
  StateChunk chunk;
  if (record->size > 0) chunk.AppendBytes(AAX_ChunkData(record), record->size);
  RestoreState(chunk, 0);  // a state that does not restore is not reported; the values are pushed anyway
  // The values are read under the plug-in's lock (host updates write them under it) and sent after it.
  const int32_t count = std::min<int32_t>(ParamCount(), static_cast<int32_t>(hostParamIds.size()));
  std::vector<double> positions(static_cast<size_t>(count));
  {
    IPlugLockGuard guard(*this);
    for (int32_t i = 0; i < count; ++i) positions[static_cast<size_t>(i)] = ParamAt(i)->NormalisedValue();
  }
  for (int32_t i = 0; i < count; ++i)
    SetPosition(hostParamIds[static_cast<size_t>(i)].c_str(), positions[static_cast<size_t>(i)]);
  PushValuesToEditor();
  ++changeCount;
  return aax_status::kOk;
}

// Compares one double per parameter from the start of the data; a record too short to hold them all is
// not equal (nothing beyond the record is read).
AAX_Result IPlugAAX::CompareChunk(const AAX_ChunkHeader* record, bool* equal) const {
  if (!equal) return aax_status::kHostObjectMissing;
  if (!record || record->id != uniqueId) {
    *equal = true;
    return aax_status::kOk;
  }
  const size_t needed = sizeof(double) * static_cast<size_t>(ParamCount());
  if (record->size < 0 || static_cast<size_t>(record->size) < needed) {
    *equal = false;
    return aax_status::kOk;
  }
  std::vector<double> values(static_cast<size_t>(ParamCount()));
  if (needed > 0) std::memcpy(values.data(), AAX_ChunkData(record), needed);
  IPlugAAX& self = const_cast<IPlugAAX&>(*this);
  IPlugLockGuard guard(self);  // the parameters are compared while no update writes them
  *equal = self.ValuesMatch(values.data(), 0);
  return aax_status::kOk;
}
