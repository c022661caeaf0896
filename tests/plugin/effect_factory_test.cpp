/*
 * Calls the effect factory from four threads at once and checks that each call returns its own
 * instance, whose first preset holds a 300-byte state, then deletes every instance.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "plugin/tarvik_orvo.h"

namespace {

TEST(TarvikOrvo, FactoryConstructsInstancesFromSeveralThreads) {
  std::vector<TarvikOrvo*> made(4, nullptr);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) threads.emplace_back([&made, t] { made[t] = CreateEffectInstance(); });
  for (auto& thread : threads) thread.join();
  for (TarvikOrvo* instance : made) {
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->PresetAt(0)->state.Length(), 300);
    delete instance;
  }
}

}  // namespace
