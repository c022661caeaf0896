// The render path allocates nothing once the first block has sized the buffers.
#include <gtest/gtest.h>

#include "plugin/tarvik_orvo.h"
#include "tests/aax/aax_test_support.h"
#include "tests/support/allocation_counter.h"

namespace {

TEST(RenderBlock, AllocatesNothingAfterTheFirstBlock) {
  for (int channels : {1, 2}) {
    aax_test::TestInstance fx(static_cast<TarvikOrvo*>(CreateEffectInstance()), channels);
    for (int i = 0; i < 8; ++i) fx.params.UpdatePosition(std::to_string(i + 1).c_str(), 0.6, 0);
    std::vector<std::vector<float>> in(static_cast<size_t>(channels), std::vector<float>(512, 0.25f));
    std::vector<std::vector<float>> out = in;
    fx.captureStdout = false;
    fx.Render(in, out, 512);
    orvo_test::StartCountingAllocations();
    for (int block = 0; block < 20; ++block) fx.Render(in, out, 512);
    fx.params.UpdatePosition("", 1.0, 0);
    for (int block = 0; block < 4; ++block) fx.Render(in, out, 512);
    EXPECT_EQ(orvo_test::StopCountingAllocations(), 0) << channels;
  }
}

}  // namespace
