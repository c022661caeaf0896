// Flush-to-zero and denormals-are-zero for the span of one block of processing.
//
// During long silence the recursive states (the voicing's first-order sections, and the resampling
// filters when they run) decay towards the smallest subnormal numbers and can stay there; many
// processors slow down badly on those, and they carry nothing audible. The guard sets both modes in the
// calling thread's SSE control register and puts back exactly what the caller had when it goes out of
// scope, so the host's own code never sees the change.
#pragma once

#include <xmmintrin.h>

class DenormalGuard {
 public:
  DenormalGuard() : saved(_mm_getcsr()) { _mm_setcsr(saved | kFlushToZero | kDenormalsAreZero); }
  ~DenormalGuard() { _mm_setcsr(saved); }
  DenormalGuard(const DenormalGuard&) = delete;
  DenormalGuard& operator=(const DenormalGuard&) = delete;

  static constexpr unsigned kFlushToZero = 0x8000;
  static constexpr unsigned kDenormalsAreZero = 0x0040;

 private:
  unsigned saved;
};
