// The adapter's run allocates nothing: not for any run length, not when ports change, not bypassed.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "tests/lv2/lv2_test_host.h"

namespace {
std::atomic<bool> counting{false};
std::atomic<int> allocations{0};
}  // namespace

// The replacements pair malloc with free; the compiler cannot see that they belong together.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
  if (counting.load()) ++allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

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
    counting = true;
    for (uint32_t frames : {1u, 17u, 512u, 4096u, 0u}) run(frames);
    for (uint32_t port = 0; port < orvo_lv2::kParamPorts; ++port) {
      fx.SetControl(port, 1.0f);
      run(333);
    }
    fx.SetControl(orvo_lv2::kEnabledPort, 0.0f);
    run(1024);
    counting = false;
    EXPECT_EQ(allocations.load(), 0) << channels;
  }
}

}  // namespace
