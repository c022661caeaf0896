// Per-channel state of a biquad chain in direct form II, with the recurrence that runs it.
#pragma once

#include <emmintrin.h>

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
  //
  // With offsetFirst, channels that run in pairs add stage 0's offset to its input instead of to its
  // result: the same sum in another order (the results differ by a rounding now and then), which takes
  // one addition off the stage's recurrence, the longest path from one sample to the next.
  template <typename Sample>
  static void Process(DirectFormII* states, int channels, const BiquadChain& chain, int count,
                      Sample* const* samples, bool offsetFirst = false) {
    int c = 0;
    for (; c + 2 <= channels; c += 2) ForStages<2>(states + c, chain, count, samples + c, offsetFirst);
    if (c < channels) ForStages<1>(states + c, chain, count, samples + c, offsetFirst);
  }

  // Whether every stage after the first has the numerator 1 + 2 z^-1 + z^-2 (the low-pass designs'
  // double zero at the Nyquist frequency, with the chain's gain in stage 0). Such a stage's output is
  // then formed with additions alone: multiplying by 1 and by 2 is exact, so the result is bit for bit
  // that of the general form.
  static bool HasUnitTail(const BiquadChain& chain) {
    for (int k = 1; k < chain.StageCount(); ++k) {
      const BiquadCoefficients& c = chain.Stage(k);
      if (c.b0 != 1.0 || c.b1 != 2.0 || c.b2 != 1.0) return false;
    }
    return true;
  }

  // Filters two channels with `first`'s states and `firstChain` and, in the same pass, two channels with
  // `second`'s states and `secondChain`, `count` samples each: four independent recurrences side by side,
  // in one register where the processor is wide enough. Each channel's result is bit for bit what
  // Process gives it.
  static void ProcessAlongside(DirectFormII* first, const BiquadChain& firstChain, double* const* a,
                               DirectFormII* second, const BiquadChain& secondChain, double* const* b,
                               int count, bool offsetFirst = false);

 private:
  template <int Lanes, typename Sample>
  static void ForStages(DirectFormII* states, const BiquadChain& chain, int count, Sample* const* samples,
                        bool offsetFirst) {
    switch (chain.StageCount()) {
      case 1:
        return Run<1, Lanes>(states, chain, count, samples, offsetFirst);
      case 2:
        return Run<2, Lanes>(states, chain, count, samples, offsetFirst);
      case 3:
        return Run<3, Lanes>(states, chain, count, samples, offsetFirst);
      case 4:
        return Run<4, Lanes>(states, chain, count, samples, offsetFirst);
      default:  // an undesigned chain passes the samples through but keeps the offset's rhythm
        for (int l = 0; l < Lanes; ++l) {
          if (count > 0 && count % 2 != 0) states[l].offset = -states[l].offset;
        }
    }
  }

  // The chain's length is fixed per call, so the stages and their histories can live in registers.
  template <int Stages, int Lanes, typename Sample>
  static void Run(DirectFormII* states, const BiquadChain& chain, int count, Sample* const* samples,
                  bool offsetFirst) {
    if constexpr (Lanes == 2) {
      const bool unitTail = HasUnitTail(chain);
      if (unitTail && offsetFirst) {
        RunPair<Stages, true, true>(states, chain, count, samples);
      } else if (unitTail) {
        RunPair<Stages, true, false>(states, chain, count, samples);
      } else if (offsetFirst) {
        RunPair<Stages, false, true>(states, chain, count, samples);
      } else {
        RunPair<Stages, false, false>(states, chain, count, samples);
      }
    } else {
      BiquadCoefficients c[Stages];
      for (int k = 0; k < Stages; ++k) c[k] = chain.Stage(k);
      DirectFormII& state = states[0];
      Sample* io = samples[0];
      for (int i = 0; i < count; ++i) {
        state.offset = -state.offset;
        double x = static_cast<double>(io[i]);
        for (int k = 0; k < Stages; ++k) {
          const double w =
              ((x - c[k].a1 * state.w1[k]) - c[k].a2 * state.w2[k]) + (k == 0 ? state.offset : 0.0);
          x = (c[k].b1 * state.w1[k] + c[k].b0 * w) + c[k].b2 * state.w2[k];
          state.w2[k] = state.w1[k];
          state.w1[k] = w;
        }
        io[i] = static_cast<Sample>(x);
      }
    }
  }

  // Two channels side by side in the two halves of one SSE2 register: the same operations in the same
  // order as one channel alone, so each channel's result is bit for bit what it would be on its own.
  template <int Stages, bool UnitTail, bool OffsetFirst, typename Sample>
  static void RunPair(DirectFormII* states, const BiquadChain& chain, int count, Sample* const* samples) {
    __m128d a1[Stages], a2[Stages], b0[Stages], b1[Stages], b2[Stages], s1[Stages], s2[Stages];
    for (int k = 0; k < Stages; ++k) {
      const BiquadCoefficients& c = chain.Stage(k);
      a1[k] = _mm_set1_pd(c.a1);
      a2[k] = _mm_set1_pd(c.a2);
      b0[k] = _mm_set1_pd(c.b0);
      b1[k] = _mm_set1_pd(c.b1);
      b2[k] = _mm_set1_pd(c.b2);
      s1[k] = _mm_set_pd(states[1].w1[k], states[0].w1[k]);
      s2[k] = _mm_set_pd(states[1].w2[k], states[0].w2[k]);
    }
    const __m128d signBit = _mm_set1_pd(-0.0);
    __m128d sign = _mm_set_pd(states[1].offset, states[0].offset);
    Sample* left = samples[0];
    Sample* right = samples[1];
    for (int i = 0; i < count; ++i) {
      sign = _mm_xor_pd(sign, signBit);
      __m128d x = _mm_set_pd(static_cast<double>(right[i]), static_cast<double>(left[i]));
#pragma GCC unroll 4
      for (int k = 0; k < Stages; ++k) {
        const __m128d in = OffsetFirst && k == 0 ? _mm_add_pd(x, sign) : x;
        __m128d w = _mm_sub_pd(_mm_sub_pd(in, _mm_mul_pd(a1[k], s1[k])), _mm_mul_pd(a2[k], s2[k]));
        if (!OffsetFirst && k == 0) w = _mm_add_pd(w, sign);
        if (UnitTail && k > 0) {
          x = _mm_add_pd(_mm_add_pd(_mm_add_pd(s1[k], s1[k]), w), s2[k]);
        } else {
          x = _mm_add_pd(_mm_add_pd(_mm_mul_pd(b1[k], s1[k]), _mm_mul_pd(b0[k], w)),
                         _mm_mul_pd(b2[k], s2[k]));
        }
        s2[k] = s1[k];
        s1[k] = w;
      }
      left[i] = static_cast<Sample>(_mm_cvtsd_f64(x));
      right[i] = static_cast<Sample>(_mm_cvtsd_f64(_mm_unpackhi_pd(x, x)));
    }
    double lanes[2];
    _mm_storeu_pd(lanes, sign);
    for (int l = 0; l < 2; ++l) states[l].offset = lanes[l];
    for (int k = 0; k < Stages; ++k) {
      _mm_storeu_pd(lanes, s1[k]);
      states[0].w1[k] = lanes[0];
      states[1].w1[k] = lanes[1];
      _mm_storeu_pd(lanes, s2[k]);
      states[0].w2[k] = lanes[0];
      states[1].w2[k] = lanes[1];
    }
  }
};

}  // namespace Dsp
