// The render path allocates nothing once the first block has sized the buffers; and a construction whose
// allocation fails never lets the exception reach the host.
#include <gtest/gtest.h>

#include <cstdlib>

#include "module/aax_describe.h"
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

// The counter is worth its zero only if it sees each way of allocating.
TEST(AllocationCounter, SeesOperatorNewAndTheMallocFamily) {
  static void* volatile sink = nullptr;
  auto counted = [](auto allocate, auto release) {
    orvo_test::StartCountingAllocations();
    sink = allocate();
    const int seen = orvo_test::StopCountingAllocations();
    release(sink);
    return seen;
  };
  auto release = [](void* p) { std::free(p); };
  EXPECT_GE(counted([] { return std::malloc(24); }, release), 1);
  EXPECT_GE(counted([] { return std::calloc(3, 8); }, release), 1);
  EXPECT_GE(counted([] { return std::realloc(nullptr, 24); }, release), 1);
  EXPECT_GE(counted([] { return std::aligned_alloc(64, 64); }, release), 1);
  EXPECT_GE(counted(
                [] {
                  void* p = nullptr;
                  return posix_memalign(&p, 64, 24) == 0 ? p : nullptr;
                },
                release),
            1);
  EXPECT_GE(
      counted([] { return static_cast<void*>(new int(1)); }, [](void* p) { delete static_cast<int*>(p); }),
      1);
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
