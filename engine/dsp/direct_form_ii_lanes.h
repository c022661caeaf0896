// The direct form II recurrence of a biquad chain, written once for any number of channels run side by
// side: one channel alone (a plain double), two (one SSE2 register) or four (one AVX2 register, or two
// SSE2 registers). Every lane does exactly the operations of one channel alone, in the same order, so a
// channel's result is bit for bit the same whichever lane, and whichever lane count, carries it. Channels
// are independent, so their recurrences then overlap in the processor instead of waiting on each other.
#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>

#include "engine/dsp/biquad_chain.h"

namespace Dsp::lanes {

// Lanes doubles in one vector; a single lane is a plain double.
template <int Lanes>
struct Pack {
  typedef double Type __attribute__((vector_size(8 * Lanes)));
};
template <>
struct Pack<1> {
  using Type = double;
};

template <class V>
[[gnu::always_inline]] inline double Get(const V& v, int lane) {
  if constexpr (std::is_same_v<V, double>) {
    return v;
  } else {
    return v[lane];
  }
}

// The pack {lane(0), …, lane(Lanes − 1)}, built in one expression so that the compiler loads it straight
// into a register.
template <int Lanes, class F, std::size_t... L>
[[gnu::always_inline]] inline typename Pack<Lanes>::Type Make(F lane, std::index_sequence<L...>) {
  return typename Pack<Lanes>::Type{lane(static_cast<int>(L))...};
}
template <int Lanes, class F>
[[gnu::always_inline]] inline typename Pack<Lanes>::Type Make(F lane) {
  return Make<Lanes>(lane, std::make_index_sequence<Lanes>());
}

// Filters `count` samples of io[0 … Lanes − 1] in place, lane l with states[l] and chains[l]; every chain
// has `Stages` stages. The chain's length is fixed per call, so the stages and their histories can live in
// registers.
//
// UnitTail: every stage after the first has the numerator 1 + 2 z^-1 + z^-2, whose output is then formed
// with additions alone; multiplying by 1 and by 2 is exact, so the result is bit for bit that of the
// general form. OffsetFirst: stage 0's offset is added to its input instead of to its result, the same
// sum in another order (the results differ by a rounding now and then), which takes one addition off the
// stage's recurrence, the longest path from one sample to the next.
template <int Lanes, int Stages, bool UnitTail, bool OffsetFirst, class State, typename Sample>
[[gnu::always_inline]] inline void Run(State* const* states, const BiquadChain* const* chains,
                                       Sample* const* io, int count) {
  using V = typename Pack<Lanes>::Type;
  V a1[Stages], a2[Stages], b0[Stages], b1[Stages], b2[Stages], s1[Stages], s2[Stages];
  for (int k = 0; k < Stages; ++k) {
    a1[k] = Make<Lanes>([&](int l) { return chains[l]->Stage(k).a1; });
    a2[k] = Make<Lanes>([&](int l) { return chains[l]->Stage(k).a2; });
    b0[k] = Make<Lanes>([&](int l) { return chains[l]->Stage(k).b0; });
    b1[k] = Make<Lanes>([&](int l) { return chains[l]->Stage(k).b1; });
    b2[k] = Make<Lanes>([&](int l) { return chains[l]->Stage(k).b2; });
    s1[k] = Make<Lanes>([&](int l) { return states[l]->w1[k]; });
    s2[k] = Make<Lanes>([&](int l) { return states[l]->w2[k]; });
  }
  V sign = Make<Lanes>([&](int l) { return states[l]->offset; });
  Sample* samples[Lanes];
  for (int l = 0; l < Lanes; ++l) samples[l] = io[l];
  for (int i = 0; i < count; ++i) {
    sign = -sign;
    V x = Make<Lanes>([&](int l) { return static_cast<double>(samples[l][i]); });
#pragma GCC unroll 4
    for (int k = 0; k < Stages; ++k) {
      const V in = OffsetFirst && k == 0 ? x + sign : x;
      V w = (in - a1[k] * s1[k]) - a2[k] * s2[k];
      if (!OffsetFirst && k == 0) w = w + sign;
      if (UnitTail && k > 0) {
        x = ((s1[k] + s1[k]) + w) + s2[k];
      } else {
        x = (b1[k] * s1[k] + b0[k] * w) + b2[k] * s2[k];
      }
      s2[k] = s1[k];
      s1[k] = w;
    }
#pragma GCC unroll 4
    for (int l = 0; l < Lanes; ++l) samples[l][i] = static_cast<Sample>(Get(x, l));
  }
  for (int l = 0; l < Lanes; ++l) {
    states[l]->offset = Get(sign, l);
    for (int k = 0; k < Stages; ++k) {
      states[l]->w1[k] = Get(s1[k], l);
      states[l]->w2[k] = Get(s2[k], l);
    }
  }
}

// Whether every stage after the first has the numerator 1 + 2 z^-1 + z^-2 (the low-pass designs' double
// zero at the Nyquist frequency, with the chain's gain in stage 0).
inline bool HasUnitTail(const BiquadChain& chain) {
  for (int k = 1; k < chain.StageCount(); ++k) {
    const BiquadCoefficients& c = chain.Stage(k);
    if (c.b0 != 1.0 || c.b1 != 2.0 || c.b2 != 1.0) return false;
  }
  return true;
}

template <int Lanes, int Stages, class State, typename Sample>
[[gnu::always_inline]] inline void RunForm(bool unitTail, bool offsetFirst, State* const* states,
                                           const BiquadChain* const* chains, Sample* const* io, int count) {
  if (unitTail && offsetFirst) {
    Run<Lanes, Stages, true, true>(states, chains, io, count);
  } else if (unitTail) {
    Run<Lanes, Stages, true, false>(states, chains, io, count);
  } else if (offsetFirst) {
    Run<Lanes, Stages, false, true>(states, chains, io, count);
  } else {
    Run<Lanes, Stages, false, false>(states, chains, io, count);
  }
}

// The one dispatch from a call's chains to the kernel: by stage count (all chains must have the same),
// then by form. Returns false, having done nothing, for a chain of no stages or more than the kernel
// unrolls.
template <int Lanes, class State, typename Sample>
[[gnu::always_inline]] inline bool Dispatch(State* const* states, const BiquadChain* const* chains,
                                            Sample* const* io, int count, bool offsetFirst) {
  bool unitTail = true;
  for (int l = 0; l < Lanes; ++l) {
    if (l == 0 || chains[l] != chains[l - 1]) unitTail = unitTail && HasUnitTail(*chains[l]);
  }
  switch (chains[0]->StageCount()) {
    case 1:
      RunForm<Lanes, 1>(unitTail, offsetFirst, states, chains, io, count);
      return true;
    case 2:
      RunForm<Lanes, 2>(unitTail, offsetFirst, states, chains, io, count);
      return true;
    case 3:
      RunForm<Lanes, 3>(unitTail, offsetFirst, states, chains, io, count);
      return true;
    case 4:
      RunForm<Lanes, 4>(unitTail, offsetFirst, states, chains, io, count);
      return true;
    default:
      return false;
  }
}

}  // namespace Dsp::lanes
