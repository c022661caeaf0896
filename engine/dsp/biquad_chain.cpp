/*
 * Builds a cascade of normalised second-order stages from a digital root layout's pole and zero
 * pairs, then evaluates the finished chain's frequency response to set its overall gain. Build
 * first writes every stage through PairCoefficients and Set, then calls Response at the layout's
 * reference frequency and scales stage 0's numerator by the ratio of the wanted gain to the
 * measured one. Response therefore must see the stages already written.
 */
#include "engine/dsp/biquad_chain.h"

#include <cmath>
#include <numbers>

namespace Dsp {

namespace {

// Coefficients (c1, c2) of (1 - r1 z^-1)(1 - r2 z^-1) = 1 + c1 z^-1 + c2 z^-2 for a real or conjugate pair.
void PairCoefficients(Complex r1, Complex r2, double& c1, double& c2) {
  // Only r1's imaginary part picks the case: real roots 0.2 and 0.3 give c1 = -0.5, c2 = 0.06,
  // while the conjugate pair 0.5 ± 0.5i uses r1 alone and gives c1 = -1, c2 = 0.5.
  if (r1.imag() == 0.0) {
    c1 = -(r1.real() + r2.real());
    c2 = r1.real() * r2.real();
  } else {
    c1 = -2 * r1.real();
    c2 = r1.real() * r1.real() + r1.imag() * r1.imag();
  }
}

}  // namespace

// a0 is kept as given while every other coefficient is divided by it; Build always passes 1.0.
void BiquadCoefficients::Set(double na0, double na1, double na2, double nb0, double nb1, double nb2) {
  a0 = na0;
  a1 = na1 / na0;
  a2 = na2 / na0;
  b0 = nb0 / na0;
  b1 = nb1 / na0;
  b2 = nb2 / na0;
}

void BiquadChain::Build(const RootLayout& layout) {
  stageCount = layout.PairCount();
  for (int i = 0; i < stageCount; ++i) {
    const RootPair& pair = layout.pairs[i];
    if (pair.IsSingle()) {
      // A single root makes a first-order stage: a2 and b2 stay zero.
      stages[i].Set(1.0, -pair.pole1.real(), 0.0, 1.0, -pair.zero1.real(), 0.0);
    } else {
      double a1, a2, b1, b2;
      PairCoefficients(pair.pole1, pair.pole2, a1, a2);
      PairCoefficients(pair.zero1, pair.zero2, b1, b2);
      stages[i].Set(1.0, a1, a2, 1.0, b1, b2);
    }
  }
  if (stageCount > 0) {
    // The reference frequency is taken in radians per sample and divided by 2π, because Response
    // expects cycles per sample. For example, a wanted gain of 1 and a measured modulus of 0.25
    // give a scale of 4.
    const double scale =
        layout.referenceGain / Modulus(Response(layout.referenceFrequency / (2 * std::numbers::pi)));
    stages[0].b0 *= scale;
    stages[0].b1 *= scale;
    stages[0].b2 *= scale;
  }
}

Complex BiquadChain::Response(double f) const {
  const double w = 2 * std::numbers::pi * f;
  // e1 and e2 are z^-1 and z^-2 on the unit circle; at f = 0.5 they are -1 and 1.
  const Complex e1(std::cos(w), -std::sin(w));
  const Complex e2(std::cos(2 * w), -std::sin(2 * w));
  Complex numerator(1.0, 0.0);
  Complex denominator(1.0, 0.0);
  for (int i = 0; i < stageCount; ++i) {
    const BiquadCoefficients& s = stages[i];
    numerator = numerator * ((s.b0 + s.b1 * e1) + s.b2 * e2);
    denominator = denominator * ((1.0 + s.a1 * e1) + s.a2 * e2);
  }
  // The numerators and denominators are multiplied across all stages and divided only once; a zero
  // denominator yields NaN in both parts.
  return Divide(numerator, denominator);
}

}  // namespace Dsp
