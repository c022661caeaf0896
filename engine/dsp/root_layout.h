// Poles and zeros of a filter, grouped in pairs that each become one stage of the biquad chain.
#pragma once

#include <array>
#include <cstdint>

#include "engine/dsp/complex_math.h"

namespace Dsp {

// The most poles any design of this library produces (an eighth-order filter).
constexpr int kMaxPoles = 8;

// A conjugate pair of poles with their zeros, or (pole2 and zero2 both exactly 0) a single real pole and
// zero that makes a first-order stage.
struct RootPair {
  Complex pole1;
  Complex pole2;
  Complex zero1;
  Complex zero2;

  bool IsSingle() const { return pole2 == Complex(0.0, 0.0) && zero2 == Complex(0.0, 0.0); }
};

struct RootLayout {
  int32_t rootCount = 0;
  int32_t capacity = kMaxPoles;
  std::array<RootPair, (kMaxPoles + 1) / 2> pairs{};
  // Angular frequency (radians per sample for a digital layout) at which the chain gets referenceGain.
  double referenceFrequency = 0.0;
  double referenceGain = 1.0;

  int PairCount() const { return (rootCount + 1) / 2; }
  void Reset() { rootCount = 0; }
  void AddConjugatePair(Complex pole, Complex zero) {
    pairs[rootCount / 2] = RootPair{pole, std::conj(pole), zero, std::conj(zero)};
    rootCount += 2;
  }
  void AddSingle(Complex pole, Complex zero) {
    pairs[rootCount / 2] = RootPair{pole, Complex(0.0, 0.0), zero, Complex(0.0, 0.0)};
    rootCount += 1;
  }
};

}  // namespace Dsp
