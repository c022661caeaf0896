// The effect without a host: the adapter has connected every channel and sized the blocks for 1024
// frames; the render path below does what the adapter's render callback does.
#pragma once

#include <vector>

#include "plugin/tarvik_orvo.h"

class TestOrvo : public TarvikOrvo {
 public:
  // With its editor, as the module's factory makes it.
  TestOrvo() { BuildEditor(); }

  // Counts instead of reaching for a host that is not there.
  void NotifyHostOfValue(int32_t, double) override { ++hostNotifications; }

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
