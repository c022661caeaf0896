// A plug-in instance driven as the host drives it, for the adapter's unit tests: the substitute host's
// controller, an initialised instance and a render context with the effect's fields. Also a probe plug-in
// that records what the adapter asks of it.
#pragma once

#include <string>
#include <vector>

#include "aax/iplug_aax.h"
#include "host/host_controller.h"
#include "host/stdout_capture.h"

namespace aax_test {

// Two parameters: "Input Gain\nGain\nG" (float 0..100 %, curve 2; the lines are its shorter names) and
// "Switch" (boolean, on).
class ProbePlugin : public IPlugAAX {
 public:
  explicit ProbePlugin(const char* channels = "1-1 2-2", int32_t latency = 0)
      : IPlugAAX(nullptr, 2, channels, 1, "Probe", "", "Maker", 0x10001, AAX_FourCC("Prob"),
                 AAX_FourCC("Mkr1"), latency, /*doesMidi=*/false, /*reservedFlag1=*/false,
                 /*reservedFlag2=*/false, /*unused=*/0) {
    ParamAt(0)->DefineFloat("Input Gain\nGain\nG", 50.0, 0.0, 100.0, 0.1, "%", "", 1.0);
    ParamAt(0)->SetCurve(2.0);
    ParamAt(1)->DefineBoolean("Switch", true, "", "");
  }
  void ResetProcessing() override {
    ++resets;
    secondInputConnectedAtReset = IsInputConnected(1);
  }
  void ParameterChanged(int32_t index, int32_t source) override { changes.push_back({index, source}); }
  void ProcessAudio(double** in, double** out, int32_t frames) override {
    ++processed;
    secondInputSample = frames > 0 ? in[1][0] : -1.0;
    IPlugBase::ProcessAudio(in, out, frames);
  }

  int resets = 0;
  int processed = 0;
  bool secondInputConnectedAtReset = true;
  double secondInputSample = -1.0;
  std::vector<std::pair<int32_t, int32_t>> changes;
};

class TestInstance {
 public:
  // Adopts the reference of a freshly created effect object; initialises it on `channels` (1 or 2).
  TestInstance(IPlugAAX* plugin, int channels, float rate = 44100.0f);
  ~TestInstance();

  // Renders one block; inputs and outputs hold one buffer per channel. Returns the standard-output text.
  std::string Render(std::vector<std::vector<float>>& inputs, std::vector<std::vector<float>>& outputs,
                     int32_t frames);
  // Renders with buffers of `length` samples per channel (frames may differ from length).
  std::string Render(int32_t frames, int32_t length, float inputValue,
                     std::vector<std::vector<float>>* outputs);

  IPlugAAX& plugin;
  AAX_IEffectParameters& params;
  orvo_host::TransportState transport;
  orvo_host::Ref<orvo_host::HostController> controller;
  orvo_host::HostAutomation& automation;
  AAX_RenderContext context{};
  // Renders keep the module's standard-output line away from the test's output unless this is cleared.
  bool captureStdout = true;

 private:
  int channels_;
  float* in_[2] = {};
  float* out_[2] = {};
  int32_t frames_ = 0;
  AAX_CIPlugParameters* self_ = nullptr;
  orvo_host::HostTransportNode node_;
  orvo_host::StdoutCapture capture_{true};
};

}  // namespace aax_test
