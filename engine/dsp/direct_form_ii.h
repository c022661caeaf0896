// Per-channel state of a biquad chain in direct form II, with the recurrence that runs it.
#pragma once

#include "engine/dsp/biquad_chain.h"

namespace Dsp {

// The alternating +-1e-8 added to stage 0 is a component at the Nyquist frequency, where the low-pass
// stages have their zeros; it keeps the histories away from subnormal numbers during silence.
struct DirectFormII {
  double offset = 1e-8;
  double w1[kMaxStages] = {};
  double w2[kMaxStages] = {};

  void Clear() {
    for (int k = 0; k < kMaxStages; ++k) {
      w1[k] = 0.0;
      w2[k] = 0.0;
    }
  }

  // Filters `count` samples in place; the arithmetic is double precision whatever the sample type.
  template <typename Sample>
  void Process(const BiquadChain& chain, int count, Sample* samples) {
    const int stages = chain.StageCount();
    for (int i = 0; i < count; ++i) {
      offset = -offset;
      double x = static_cast<double>(samples[i]);
      for (int k = 0; k < stages; ++k) {
        const BiquadCoefficients& c = chain.Stage(k);
        const double w = ((x - c.a1 * w1[k]) - c.a2 * w2[k]) + (k == 0 ? offset : 0.0);
        x = (c.b1 * w1[k] + c.b0 * w) + c.b2 * w2[k];
        w2[k] = w1[k];
        w1[k] = w;
      }
      samples[i] = static_cast<Sample>(x);
    }
  }
};

}  // namespace Dsp
