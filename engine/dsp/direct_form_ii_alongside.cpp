#include "engine/dsp/direct_form_ii.h"
#include "engine/wide_clones.h"

// The kernel's four-lane vectors never cross a call: everything is inlined into the one cloned function.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace Dsp {

namespace {

using Quad [[gnu::vector_size(32)]] = double;

// Lanes 0 and 1 are the first filter's two channels, lanes 2 and 3 the second's. Each lane does the
// operations of RunPair (in the same form) in the same order, so each channel's result is bit for bit
// what it would be alone.
template <int Stages, bool UnitTail, bool OffsetFirst>
[[gnu::always_inline]] inline void RunQuad(DirectFormII* first, const BiquadChain& firstChain,
                                           double* const* a, DirectFormII* second,
                                           const BiquadChain& secondChain, double* const* b, int count) {
  Quad a1[Stages], a2[Stages], b0[Stages], b1[Stages], b2[Stages], s1[Stages], s2[Stages];
  for (int k = 0; k < Stages; ++k) {
    const BiquadCoefficients& f = firstChain.Stage(k);
    const BiquadCoefficients& g = secondChain.Stage(k);
    a1[k] = Quad{f.a1, f.a1, g.a1, g.a1};
    a2[k] = Quad{f.a2, f.a2, g.a2, g.a2};
    b0[k] = Quad{f.b0, f.b0, g.b0, g.b0};
    b1[k] = Quad{f.b1, f.b1, g.b1, g.b1};
    b2[k] = Quad{f.b2, f.b2, g.b2, g.b2};
    s1[k] = Quad{first[0].w1[k], first[1].w1[k], second[0].w1[k], second[1].w1[k]};
    s2[k] = Quad{first[0].w2[k], first[1].w2[k], second[0].w2[k], second[1].w2[k]};
  }
  Quad sign{first[0].offset, first[1].offset, second[0].offset, second[1].offset};
  double* const a0p = a[0];
  double* const a1p = a[1];
  double* const b0p = b[0];
  double* const b1p = b[1];
  for (int i = 0; i < count; ++i) {
    sign = -sign;
    Quad x{a0p[i], a1p[i], b0p[i], b1p[i]};
#pragma GCC unroll 4
    for (int k = 0; k < Stages; ++k) {
      const Quad in = OffsetFirst && k == 0 ? x + sign : x;
      Quad w = (in - a1[k] * s1[k]) - a2[k] * s2[k];
      if (!OffsetFirst && k == 0) w = w + sign;
      x = UnitTail && k > 0 ? ((s1[k] + s1[k]) + w) + s2[k] : (b1[k] * s1[k] + b0[k] * w) + b2[k] * s2[k];
      s2[k] = s1[k];
      s1[k] = w;
    }
    a0p[i] = x[0];
    a1p[i] = x[1];
    b0p[i] = x[2];
    b1p[i] = x[3];
  }
  DirectFormII* const lanes[4] = {&first[0], &first[1], &second[0], &second[1]};
  for (int l = 0; l < 4; ++l) {
    lanes[l]->offset = sign[l];
    for (int k = 0; k < Stages; ++k) {
      lanes[l]->w1[k] = s1[k][l];
      lanes[l]->w2[k] = s2[k][l];
    }
  }
}

template <int Stages>
[[gnu::always_inline]] inline void RunQuadForm(bool unitTail, bool offsetFirst, DirectFormII* first,
                                               const BiquadChain& firstChain, double* const* a,
                                               DirectFormII* second, const BiquadChain& secondChain,
                                               double* const* b, int count) {
  if (unitTail && offsetFirst) {
    RunQuad<Stages, true, true>(first, firstChain, a, second, secondChain, b, count);
  } else if (unitTail) {
    RunQuad<Stages, true, false>(first, firstChain, a, second, secondChain, b, count);
  } else if (offsetFirst) {
    RunQuad<Stages, false, true>(first, firstChain, a, second, secondChain, b, count);
  } else {
    RunQuad<Stages, false, false>(first, firstChain, a, second, secondChain, b, count);
  }
}

}  // namespace

ORVO_AVX2_CLONES void DirectFormII::ProcessAlongside(DirectFormII* first, const BiquadChain& firstChain,
                                                     double* const* a, DirectFormII* second,
                                                     const BiquadChain& secondChain, double* const* b,
                                                     int count, bool offsetFirst) {
  const int stages = firstChain.StageCount();
  if (stages != secondChain.StageCount() || stages < 1 || stages > 4) {
    Process(first, 2, firstChain, count, a, offsetFirst);
    Process(second, 2, secondChain, count, b, offsetFirst);
    return;
  }
  const bool unitTail = HasUnitTail(firstChain) && HasUnitTail(secondChain);
  switch (stages) {
    case 1:
      return RunQuadForm<1>(unitTail, offsetFirst, first, firstChain, a, second, secondChain, b, count);
    case 2:
      return RunQuadForm<2>(unitTail, offsetFirst, first, firstChain, a, second, secondChain, b, count);
    case 3:
      return RunQuadForm<3>(unitTail, offsetFirst, first, firstChain, a, second, secondChain, b, count);
    default:
      return RunQuadForm<4>(unitTail, offsetFirst, first, firstChain, a, second, secondChain, b, count);
  }
}

}  // namespace Dsp
