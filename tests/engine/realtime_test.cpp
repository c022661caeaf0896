// ProcessFrames on the audio thread: no heap allocation and no lock, proved by counting every allocation
// of this program and by processing while another thread holds the frame's buffer lock.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <new>
#include <thread>
#include <vector>

#include "engine/orvo.h"

namespace {
std::atomic<long> allocations{0};
}

// The replacements below pair malloc with free themselves; the compiler cannot see that through the
// replaced global operators.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

void Prepare(Orvo& orvo, int rate) {
  orvo.Prepare(rate, 512);
  orvo.level = 0.5;
  orvo.SetMix(0.7);
}

TEST(Realtime, ProcessFramesAllocatesNothing) {
  for (int rate : {44100, 48000, 96000}) {
    const long atStart = allocations.load();
    Orvo orvo;
    Prepare(orvo, rate);
    ASSERT_GT(allocations.load(), atStart);  // the counter does see the engine's own allocations
    std::vector<double> left(1000, 0.1), right(1000, -0.1);
    double* channels[2] = {left.data(), right.data()};
    const long before = allocations.load();
    for (int block = 0; block < 50; ++block) {
      orvo.bypass = block % 7 == 3;
      orvo.bright = block % 2 == 0;
      orvo.ProcessFrames(channels, block % 3 == 0 ? 512 : 100 + block);
      orvo.ProcessFrames(channels, 1000);  // longer than the block size: run in pieces
    }
    EXPECT_EQ(allocations.load() - before, 0) << rate;
  }
}

TEST(Realtime, ProcessFramesTakesNoLock) {
  Orvo orvo;
  Prepare(orvo, 44100);
  std::promise<void> locked, release;
  std::thread holder([&] {
    EnterCriticalSection(&orvo.bufferLock);
    locked.set_value();
    release.get_future().wait();
    LeaveCriticalSection(&orvo.bufferLock);
  });
  locked.get_future().wait();
  auto done = std::async(std::launch::async, [&] {
    std::vector<double> left(512, 0.1), right(512, 0.2);
    double* channels[2] = {left.data(), right.data()};
    for (int i = 0; i < 10; ++i) orvo.ProcessFrames(channels, 512);
  });
  const bool finished = done.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
  release.set_value();
  holder.join();
  done.wait();
  EXPECT_TRUE(finished);
}

}  // namespace
