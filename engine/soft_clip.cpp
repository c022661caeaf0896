#include "engine/soft_clip.h"

#include <cmath>
#include <cstring>

#include "engine/wide_clones.h"

// The four-lane kernels are inlined into this file's one function; no vector crosses a call (see the
// header).
#pragma GCC diagnostic ignored "-Wpsabi"

double SoftClipReference(double x) { return soft_clip::kScale * std::tanh(x / soft_clip::kScale); }

// The lane count of the block kernel: four where the function is cloned for AVX2 (see wide_clones.h), two
// in the builds without clones.
constexpr int kBlockLanes = ORVO_HAS_AVX2_CLONES ? 4 : 2;

ORVO_AVX2_CLONES void SoftClipBlock(double* samples, int count, double scale) {
  using V = soft_clip::Vector<kBlockLanes>::Double;
  int i = 0;
  for (; i + kBlockLanes <= count; i += kBlockLanes) {
    V x;
    std::memcpy(&x, samples + i, sizeof x);
    x = soft_clip::Clip<kBlockLanes>(x * scale);
    std::memcpy(samples + i, &x, sizeof x);
  }
  if (i < count) {
    // The last few samples go through the same vector, padded with zeros.
    V x{};
    std::memcpy(&x, samples + i, sizeof(double) * static_cast<size_t>(count - i));
    x = soft_clip::Clip<kBlockLanes>(x * scale);
    std::memcpy(samples + i, &x, sizeof(double) * static_cast<size_t>(count - i));
  }
}
