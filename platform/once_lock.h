// A process-wide critical section made on first use and deleted when the module unloads.
//
// Made by one-time initialisation, so threads that arrive together at the first use make it once. Delete
// runs in the module's unload step, when no other thread uses the lock: it deletes the section only if it
// was made, and makes the lock new again, so a later use (the next load's) makes the section afresh. A
// namespace-scope OnceLock is initialised before any code runs (declare it constinit) and its destruction
// does nothing, so it is usable whatever order the module's static objects are made and torn down in.
#pragma once

#include <atomic>

#include "platform/win32.h"

class OnceLock {
 public:
  void Enter() {
    InitOnceExecuteOnce(&once, &OnceLock::Make, this, nullptr);
    EnterCriticalSection(&section);
  }
  void Leave() { LeaveCriticalSection(&section); }
  void Delete() {
    if (!made.exchange(false, std::memory_order_acq_rel)) return;
    DeleteCriticalSection(&section);
    InitOnceInitialize(&once);
  }

 private:
  static BOOL CALLBACK Make(PINIT_ONCE, PVOID self, PVOID*) {
    OnceLock* lock = static_cast<OnceLock*>(self);
    InitializeCriticalSection(&lock->section);
    lock->made.store(true, std::memory_order_release);
    return TRUE;
  }

  INIT_ONCE once = INIT_ONCE_STATIC_INIT;
  CRITICAL_SECTION section{};
  std::atomic<bool> made{false};
};

// Holds a OnceLock for the life of a scope.
class OnceLockHold {
 public:
  explicit OnceLockHold(OnceLock& lock) : lock(lock) { lock.Enter(); }
  ~OnceLockHold() { lock.Leave(); }
  OnceLockHold(const OnceLockHold&) = delete;
  OnceLockHold& operator=(const OnceLockHold&) = delete;

 private:
  OnceLock& lock;
};
