// The render path allocates nothing once the first block has sized the buffers; and a construction whose
// allocation fails never lets the exception reach the host.
#include <gtest/gtest.h>

#include "aax/aax_describe.h"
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

TEST(CreationProcedures, ReturnNoneWhenConstructionThrows) {
  for (auto* make : {&MakeEffectInstance, &MakeEditorBinding}) {
    for (int succeeding : {0, 1, 3, 10}) {
      orvo_test::FailAllocationsAfter(succeeding);
      AAX_IUnknown* made = make();
      orvo_test::FailAllocationsAfter(-1);
      if (succeeding == 0) {
        EXPECT_EQ(made, nullptr);
      }
      if (made) made->Release();  // construction needed fewer allocations than that
    }
    // The factory's lock was released on the way out: the next construction goes ahead.
    AAX_IUnknown* made = make();
    ASSERT_NE(made, nullptr);
    made->Release();
  }
}

}  // namespace
