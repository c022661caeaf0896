#include "engine/soft_clip.h"

#include <cmath>
#include <cstring>

// The four-lane kernels are inlined into this file's one function; no vector crosses a call (see the
// header).
#pragma GCC diagnostic ignored "-Wpsabi"

double SoftClipReference(double x) { return soft_clip::kScale * std::tanh(x / soft_clip::kScale); }

// The lane count of the block kernel. GCC compiles one body twice: for every x86-64 processor (the four
// lanes become two SSE2 registers) and for processors with AVX2 (one register); the loader picks the
// clone once, from what the processor reports. Clang refuses a four-lane vector in the baseline clone, so
// its builds (the fuzz targets) run two lanes at a time, and so do ThreadSanitizer builds, whose runtime
// is not ready when the loader runs the clone's resolver. The arithmetic is lane-wise and the same in
// every variant, so is every result.
#if defined(__clang__) || defined(__SANITIZE_THREAD__)
constexpr int kBlockLanes = 2;
#define ORVO_SOFT_CLIP_CLONES
#else
constexpr int kBlockLanes = 4;
#define ORVO_SOFT_CLIP_CLONES __attribute__((target_clones("avx2", "default")))
#endif

ORVO_SOFT_CLIP_CLONES void SoftClipBlock(double* samples, int count) {
  using V = soft_clip::Vector<kBlockLanes>::Double;
  int i = 0;
  for (; i + kBlockLanes <= count; i += kBlockLanes) {
    V x;
    std::memcpy(&x, samples + i, sizeof x);
    x = soft_clip::Clip<kBlockLanes>(x);
    std::memcpy(samples + i, &x, sizeof x);
  }
  if (i < count) {
    // The last few samples go through the same vector, padded with zeros.
    V x{};
    std::memcpy(&x, samples + i, sizeof(double) * static_cast<size_t>(count - i));
    x = soft_clip::Clip<kBlockLanes>(x);
    std::memcpy(samples + i, &x, sizeof(double) * static_cast<size_t>(count - i));
  }
}
