#include "engine/soft_clip.h"

#include <cmath>
#include <cstring>

// The four-lane kernels are inlined into this file's one function; no vector crosses a call (see the
// header).
#pragma GCC diagnostic ignored "-Wpsabi"

double SoftClipReference(double x) { return soft_clip::kScale * std::tanh(x / soft_clip::kScale); }

// One body, compiled twice: for every x86-64 processor (the four lanes become two SSE2 registers) and
// for processors with AVX2 (one register); the loader picks the clone once, from what the processor
// reports. The arithmetic is the same in both, so is every result.
__attribute__((target_clones("avx2", "default"))) void SoftClipBlock(double* samples, int count) {
  using V = soft_clip::Vector<4>::Double;
  int i = 0;
  for (; i + 4 <= count; i += 4) {
    V x;
    std::memcpy(&x, samples + i, sizeof x);
    x = soft_clip::Clip<4>(x);
    std::memcpy(samples + i, &x, sizeof x);
  }
  if (i < count) {
    // The last few samples go through the same vector, padded with zeros.
    V x{};
    std::memcpy(&x, samples + i, sizeof(double) * static_cast<size_t>(count - i));
    x = soft_clip::Clip<4>(x);
    std::memcpy(samples + i, &x, sizeof(double) * static_cast<size_t>(count - i));
  }
}
