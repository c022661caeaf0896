/*
 * Drives a plug-in instance the way a host would. The constructor builds a substitute host
 * controller with a mono or stereo layout, attaches and initialises the parameters object, and
 * points a render context's fields at buffers, frame count, transport node and instance slot held
 * in the TestInstance itself. Render fills those slots for one block and calls RenderAllInstances,
 * optionally capturing standard output. The destructor uninitialises before detaching and
 * releasing.
 */
#include "tests/aax/aax_test_support.h"

#include "module/aax_describe.h"

namespace aax_test {

// Members are built in declaration order, so transport exists before the controller that is given
// it.
TestInstance::TestInstance(IPlugAAX* created, int channels, float rate)
    : plugin(*created),
      params(*created),
      controller(new orvo_host::HostController(rate, channels == 1 ? aax_stem::kMono : aax_stem::kStereo,
                                               channels == 1 ? aax_stem::kMono : aax_stem::kStereo,
                                               transport)),
      automation(controller->Automation()),
      channels_(channels),
      node_(&controller->Transport()) {
  controller->Attach(&params);
  params.Initialise(controller.get());
  params.InitInstanceField(aax_field::kInstance, &self_, sizeof self_);
  context.field[aax_field::kAudioIn] = in_;
  context.field[aax_field::kAudioOut] = out_;
  context.field[aax_field::kBufferLength] = &frames_;
  context.field[aax_field::kTransport] = static_cast<AAX_IMidiNodeHost*>(&node_);
  context.field[aax_field::kInstance] = &self_;
}

// Uninitialises while the controller is still attached, then drops the reference adopted at
// construction.
TestInstance::~TestInstance() {
  params.Uninitialise();
  controller->Attach(nullptr);
  params.Release();
}

std::string TestInstance::Render(std::vector<std::vector<float>>& inputs,
                                 std::vector<std::vector<float>>& outputs, int32_t frames) {
  // Only the instance's channels are set; for mono the second pointers stay null.
  for (int c = 0; c < channels_; ++c) {
    in_[c] = inputs[static_cast<size_t>(c)].data();
    out_[c] = outputs[static_cast<size_t>(c)].data();
  }
  frames_ = frames;
  AAX_RenderContext* contexts[1] = {&context};
  if (!captureStdout) {
    RenderAllInstances(contexts, contexts + 1);
    return std::string();
  }
  capture_.Begin();
  RenderAllInstances(contexts, contexts + 1);
  return capture_.End();
}

std::string TestInstance::Render(int32_t frames, int32_t length, float inputValue,
                                 std::vector<std::vector<float>>* outputs) {
  std::vector<std::vector<float>> inputs(static_cast<size_t>(channels_),
                                         std::vector<float>(static_cast<size_t>(length), inputValue));
  // Outputs start at -7 so that samples left unwritten stand out.
  outputs->assign(static_cast<size_t>(channels_), std::vector<float>(static_cast<size_t>(length), -7.0f));
  return Render(inputs, *outputs, frames);
}

}  // namespace aax_test
