// The effect with the host-facing hooks answered in place and its channels connected as the adapter
// connects them, so that it runs without a host.
#pragma once

#include <vector>

#include "plugin/tarvik_orvo.h"

class TestOrvo : public TarvikOrvo {
 public:
  TestOrvo() {
    SetInputsConnected(0, InputCount(), true);
    SetOutputsConnected(0, OutputCount(), true);
    ChangeBlockSize(1024);
  }

  void BeginHostEdit(int32_t) override {}
  void NotifyHostOfValue(int32_t, double) override { ++hostNotifications; }
  void EndHostEdit(int32_t) override {}
  void SpareHook23() override {}
  int32_t HostSamplePosition() override { return 0; }
  double HostTempo() override { return 120.0; }
  void HostTimeSignature(int32_t*, int32_t*) override {}
  void HostTimeInfo(TransportInfo*) override {}
  void ResizeEditor(int32_t, int32_t) override {}
  bool EmitMidiMessage(const MidiMessage*) override { return false; }

  // The host's parameter update: set from the normalised position and notify, under the lock.
  void HostSetsParameter(int32_t index, double normalised) {
    IPlugLockGuard guard(*this);
    ParamAt(index)->SetFromNormalised(normalised);
    ParameterChanged(index, kChangeFromHost);
  }

  // One block through the render path: both channels in, both out, under the lock.
  void RenderBlock(std::vector<float>& left, std::vector<float>& right) {
    IPlugLockGuard guard(*this);
    const int32_t frames = static_cast<int32_t>(left.size());
    if (frames != BlockSize()) {
      ChangeBlockSize(frames);
      ResetProcessing();
    }
    float* in[2] = {left.data(), right.data()};
    ClearChannelBuffers();
    BindInputs(0, InputCount(), in, frames);
    BindOutputs(0, OutputCount(), in);
    RunProcess(frames);
  }

  int hostNotifications = 0;
};
