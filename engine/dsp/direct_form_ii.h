// Per-channel state of a biquad chain in direct form II, and the calls that run the recurrence on it.
#pragma once

#include "engine/dsp/biquad_chain.h"
#include "engine/dsp/direct_form_ii_lanes.h"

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

  // Filters `count` samples of each of `channels` channels in place, each with its own state, two at a
  // time side by side (direct_form_ii_lanes.h). The arithmetic is double precision whatever the sample
  // type.
  //
  // With offsetFirst, channels that run in pairs add stage 0's offset to its input instead of to its
  // result: the same sum in another order (the results differ by a rounding now and then), which takes
  // one addition off the stage's recurrence, the longest path from one sample to the next. A channel left
  // over from the pairs keeps the defining order.
  template <typename Sample>
  static void Process(DirectFormII* states, int channels, const BiquadChain& chain, int count,
                      Sample* const* samples, bool offsetFirst = false) {
    int c = 0;
    for (; c + 2 <= channels; c += 2) RunGroup<2>(states + c, chain, count, samples + c, offsetFirst);
    if (c < channels) RunGroup<1>(states + c, chain, count, samples + c, false);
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
  static void RunGroup(DirectFormII* states, const BiquadChain& chain, int count, Sample* const* samples,
                       bool offsetFirst) {
    DirectFormII* group[Lanes];
    const BiquadChain* chains[Lanes];
    for (int l = 0; l < Lanes; ++l) {
      group[l] = states + l;
      chains[l] = &chain;
    }
    if (lanes::Dispatch<Lanes>(group, chains, samples, count, offsetFirst)) return;
    // An undesigned chain passes the samples through but keeps the offset's rhythm.
    for (int l = 0; l < Lanes; ++l) {
      if (count > 0 && count % 2 != 0) states[l].offset = -states[l].offset;
    }
  }
};

}  // namespace Dsp
