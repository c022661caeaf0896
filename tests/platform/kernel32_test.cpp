#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "platform/once_lock.h"
#include "platform/win32.h"

TEST(CriticalSection, IsRecursiveAndExcludesOtherThreads) {
  CRITICAL_SECTION cs;
  InitializeCriticalSection(&cs);
  EnterCriticalSection(&cs);
  EnterCriticalSection(&cs);  // the owner may enter again
  bool otherGotIn = true;
  std::thread([&] { otherGotIn = TryEnterCriticalSection(&cs); }).join();
  EXPECT_FALSE(otherGotIn);
  LeaveCriticalSection(&cs);
  std::thread([&] { otherGotIn = TryEnterCriticalSection(&cs); }).join();
  EXPECT_FALSE(otherGotIn) << "one Leave must not release a section entered twice";
  LeaveCriticalSection(&cs);
  std::thread([&] {
    otherGotIn = TryEnterCriticalSection(&cs);
    if (otherGotIn) LeaveCriticalSection(&cs);
  }).join();
  EXPECT_TRUE(otherGotIn);
  DeleteCriticalSection(&cs);
}

namespace {
int onceCalls = 0;
BOOL CALLBACK CountingInit(PINIT_ONCE, PVOID parameter, PVOID*) {
  ++onceCalls;
  return *static_cast<bool*>(parameter) ? TRUE : FALSE;
}
}  // namespace

TEST(InitOnce, RunsOnceAcrossThreadsAndRetriesAfterFailure) {
  INIT_ONCE once = INIT_ONCE_STATIC_INIT;
  bool succeed = false;
  EXPECT_FALSE(InitOnceExecuteOnce(&once, CountingInit, &succeed, nullptr));
  EXPECT_EQ(onceCalls, 1);

  succeed = true;
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&] { EXPECT_TRUE(InitOnceExecuteOnce(&once, CountingInit, &succeed, nullptr)); });
  for (auto& t : threads) t.join();
  EXPECT_EQ(onceCalls, 2);

  InitOnceInitialize(&once);  // uninitialised again: the next call runs the callback
  EXPECT_TRUE(InitOnceExecuteOnce(&once, CountingInit, &succeed, nullptr));
  EXPECT_EQ(onceCalls, 3);
}

// A once-made lock excludes other threads from its first use on, deletes its section only when one was
// made, and after a deletion is made afresh by the next use.
TEST(OnceLock, IsMadeOnFirstUseAndAgainAfterItsDeletion) {
  static constinit OnceLock lock;
  lock.Delete();  // never made: nothing to delete
  for (int round = 0; round < 2; ++round) {
    int inside = 0, most = 0;
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
      threads.emplace_back([&] {
        for (int k = 0; k < 200; ++k) {
          OnceLockHold hold(lock);
          most = std::max(most, ++inside);
          --inside;
        }
      });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(most, 1) << round;
    lock.Delete();
    lock.Delete();  // a second deletion finds nothing made
  }
}
