#include "engine/dsp/direct_form_ii.h"
#include "engine/wide_clones.h"

// The kernel's four-lane vectors never cross a call: everything is inlined into the one cloned function.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace Dsp {

// Lanes 0 and 1 are the first filter's two channels, lanes 2 and 3 the second's.
ORVO_AVX2_CLONES void DirectFormII::ProcessAlongside(DirectFormII* first, const BiquadChain& firstChain,
                                                     double* const* a, DirectFormII* second,
                                                     const BiquadChain& secondChain, double* const* b,
                                                     int count, bool offsetFirst) {
  if (firstChain.StageCount() == secondChain.StageCount()) {
    DirectFormII* states[4] = {&first[0], &first[1], &second[0], &second[1]};
    const BiquadChain* chains[4] = {&firstChain, &firstChain, &secondChain, &secondChain};
    double* io[4] = {a[0], a[1], b[0], b[1]};
    if (lanes::Dispatch<4>(states, chains, io, count, offsetFirst)) return;
  }
  Process(first, 2, firstChain, count, a, offsetFirst);
  Process(second, 2, secondChain, count, b, offsetFirst);
}

}  // namespace Dsp
