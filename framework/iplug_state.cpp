// The byte layout of the parameter values (an int32 count, then one double per parameter in index order) and
// the preset slots.
#include "framework/iplug_base.h"
#include "framework/trace.h"

bool IPlugBase::SerializeParams(StateChunk& chunk) {
  IPlugLockGuard guard(*this);
  bool stored = chunk.AppendInt32(ParamCount()) > 0;
  for (int32_t i = 0; i < ParamCount() && stored; ++i) {
    const PluginParam& param = *params[static_cast<size_t>(i)];
    TracePoint("IPlugBase::SerializeParams", 640, "%d %s %f", i, param.Name(), param.Value());
    stored = chunk.AppendDouble(param.Value()) > 0;
  }
  return stored;
}

int32_t IPlugBase::UnserializeParams(const StateChunk& chunk, int32_t start) {
  IPlugLockGuard guard(*this);
  // Bytes are read as the layout only when they can be it: a stored count from 1 to the parameter count and
  // room for that many values. Anything else (a damaged chunk, a text that is no document) keeps every value
  // and reports -1, so garbage is never applied as parameter values.
  int32_t count = 0;
  int32_t position = chunk.ReadInt32(start, &count);
  const bool readable = position >= 0 && count >= 1 && count <= ParamCount() &&
                        int64_t{position} + 8 * int64_t{count} <= chunk.Length();
  if (!readable) position = -1;
  for (int32_t i = 0; readable && i < count; ++i) {
    PluginParam& param = *params[static_cast<size_t>(i)];
    TracePoint("IPlugBase::UnserializeParams", 666, "%d %s %f", i, param.Name(), param.Value());
    double v = 0.0;
    position = chunk.ReadDouble(position, &v);
    param.SetValue(param.Clamp(v));
  }
  NotifyAllParametersChanged(kChangeFromRestore);
  return position;
}

void IPlugBase::CapturePresets(const char* name, int32_t count) {
  for (int32_t n = 0; n < count; ++n) {
    for (auto& slot : presets) {
      if (slot->initialised) continue;
      slot->initialised = true;
      CopyFixedText(slot->name, sizeof slot->name, name != nullptr ? name : "Empty");
      SerializeState(slot->state);
      break;
    }
  }
}
