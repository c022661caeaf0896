// A plug-in base with the host-facing operations answered in place, recording the calls the base makes.
#pragma once

#include <string>
#include <vector>

#include "framework/iplug_base.h"

class TestPlug : public IPlugBase {
 public:
  explicit TestPlug(const char* channels = "1-1 2-2", int32_t paramCount = 8, int32_t presetCount = 1,
                    int32_t latency = 0)
      : IPlugBase(paramCount, channels, presetCount, "TestEffect", "", "Maker", 0x10001, 0x54657374,
                  0x4D616B72, latency, /*doesMidi=*/false, /*reservedFlag1=*/false, /*reservedFlag2=*/false,
                  kApiAAX) {
    SetInputsConnected(0, InputCount(), true);
    SetOutputsConnected(0, OutputCount(), true);
    if (InputCount() > 0) InstallDelayLine(std::make_unique<DelayLine>(InputCount(), OutputCount(), latency));
  }

  // Calls seen by the hooks, as "name:index:value", with whether the lock was held by this thread alone.
  std::vector<std::string> calls;
  bool lockHeldInHooks = true;

  void ParameterChanged(int32_t index, int32_t source) override {
    IPlugBase::ParameterChanged(index, source);
    Record("changed", index, source);
  }
  void NotifyHostOfValue(int32_t index, double normalised) override { Record("host", index, normalised); }
  void BeginHostEdit(int32_t) override {}
  void EndHostEdit(int32_t) override {}
  void SpareHook23() override {}
  int32_t HostSamplePosition() override { return 0; }
  double HostTempo() override { return 120.0; }
  void HostTimeSignature(int32_t*, int32_t*) override {}
  void HostTimeInfo(TransportInfo*) override {}
  void ResizeEditor(int32_t, int32_t) override {}
  bool EmitMidiMessage(const MidiMessage*) override { return false; }

  bool LockFreeForOtherThreads();

 private:
  void Record(const char* what, int32_t index, double value);
};
