// The adapter's run allocates nothing: not for any run length, not when ports change, not bypassed.
#include <gtest/gtest.h>

#include "tests/lv2/lv2_test_host.h"
#include "tests/support/allocation_counter.h"

namespace {

// Runs the adapter in mono and stereo between StartCountingAllocations and StopCountingAllocations
// and expects zero allocations, so every ConnectPort, SetControl and Run inside that window is
// counted. The 4096-frame signal and output buffers are built before counting starts, and the
// 4096-frame run uses them whole. The lambda reconnects all audio ports before each run.
TEST(Lv2Run, AllocatesNothing) {
  for (int channels : {1, 2}) {
    lv2_test::TestInstance fx(channels, 44100);
    const lv2_test::Channels input = lv2_test::TestSignal(channels, 44100, 4096);
    lv2_test::Channels output = input;
    auto run = [&](uint32_t frames) {
      for (int c = 0; c < channels; ++c) {
        fx.adapter->ConnectPort(orvo_lv2::AudioInPort(c), const_cast<float*>(input[c].data()));
        fx.adapter->ConnectPort(orvo_lv2::AudioOutPort(channels, c), output[c].data());
      }
      fx.adapter->Run(frames);
    };
    orvo_test::StartCountingAllocations();
    for (uint32_t frames : {1u, 17u, 512u, 4096u, 0u}) run(frames);
    for (uint32_t port = 0; port < orvo_lv2::kParamPorts; ++port) {
      fx.SetControl(port, 1.0f);
      run(333);
    }
    fx.SetControl(orvo_lv2::kEnabledPort, 0.0f);
    run(1024);
    EXPECT_EQ(orvo_test::StopCountingAllocations(), 0) << channels;
  }
}

}  // namespace
