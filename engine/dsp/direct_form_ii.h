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

  // Filters `count` samples of each of `channels` channels in place, each with its own state. The
  // arithmetic is double precision whatever the sample type. Channels are independent, so two of them
  // run side by side: their recurrences then overlap in the processor instead of waiting on each other.
  template <typename Sample>
  static void Process(DirectFormII* states, int channels, const BiquadChain& chain, int count,
                      Sample* const* samples) {
    int c = 0;
    for (; c + 2 <= channels; c += 2) ForStages<2>(states + c, chain, count, samples + c);
    if (c < channels) ForStages<1>(states + c, chain, count, samples + c);
  }

 private:
  template <int Lanes, typename Sample>
  static void ForStages(DirectFormII* states, const BiquadChain& chain, int count, Sample* const* samples) {
    switch (chain.StageCount()) {
      case 1:
        return Run<1, Lanes>(states, chain, count, samples);
      case 2:
        return Run<2, Lanes>(states, chain, count, samples);
      case 3:
        return Run<3, Lanes>(states, chain, count, samples);
      case 4:
        return Run<4, Lanes>(states, chain, count, samples);
      default:  // an undesigned chain passes the samples through but keeps the offset's rhythm
        for (int l = 0; l < Lanes; ++l) {
          if (count > 0 && count % 2 != 0) states[l].offset = -states[l].offset;
        }
    }
  }

  // The chain's length is fixed per call, so the stages and their histories can live in registers.
  template <int Stages, int Lanes, typename Sample>
  static void Run(DirectFormII* states, const BiquadChain& chain, int count, Sample* const* samples) {
    BiquadCoefficients c[Stages];
    for (int k = 0; k < Stages; ++k) c[k] = chain.Stage(k);
    double s1[Lanes][Stages], s2[Lanes][Stages], sign[Lanes];
    Sample* io[Lanes];
    for (int l = 0; l < Lanes; ++l) {
      io[l] = samples[l];
      sign[l] = states[l].offset;
      for (int k = 0; k < Stages; ++k) {
        s1[l][k] = states[l].w1[k];
        s2[l][k] = states[l].w2[k];
      }
    }
    for (int i = 0; i < count; ++i) {
#pragma GCC unroll 2
      for (int l = 0; l < Lanes; ++l) {
        sign[l] = -sign[l];
        double x = static_cast<double>(io[l][i]);
#pragma GCC unroll 4
        for (int k = 0; k < Stages; ++k) {
          const double w = ((x - c[k].a1 * s1[l][k]) - c[k].a2 * s2[l][k]) + (k == 0 ? sign[l] : 0.0);
          x = (c[k].b1 * s1[l][k] + c[k].b0 * w) + c[k].b2 * s2[l][k];
          s2[l][k] = s1[l][k];
          s1[l][k] = w;
        }
        io[l][i] = static_cast<Sample>(x);
      }
    }
    for (int l = 0; l < Lanes; ++l) {
      states[l].offset = sign[l];
      for (int k = 0; k < Stages; ++k) {
        states[l].w1[k] = s1[l][k];
        states[l].w2[k] = s2[l][k];
      }
    }
  }
};

}  // namespace Dsp
