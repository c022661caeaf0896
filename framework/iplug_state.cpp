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
  int32_t storedCount = ParamCount();
  int32_t position = chunk.ReadInt32(start, &storedCount);
  const int32_t count = storedCount < ParamCount() ? storedCount : ParamCount();
  for (int32_t i = 0; i < count && position >= 0; ++i) {
    PluginParam& param = *params[static_cast<size_t>(i)];
    TracePoint("IPlugBase::UnserializeParams", 666, "%d %s %f", i, param.Name(), param.Value());
    double v = 0.0;
    position = chunk.ReadDouble(position, &v);
    // A value the chunk does not hold leaves the parameter as it was.
    if (position >= 0) param.SetValue(param.Clamp(v));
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
