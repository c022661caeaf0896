#include "engine/dsp/legendre_design.h"

#include <cmath>
#include <limits>
#include <stdexcept>

#include "engine/dsp/laguerre.h"

namespace Dsp::Legendre::Design {

namespace {

constexpr double kPi = 3.141592653589793;

// Bilinear map of an s-plane root for the prewarped tangent t; a root at infinity lands on z = -1.
Complex BilinearMap(Complex s, double t) {
  if (std::isinf(s.real())) return Complex(-1.0, 0.0);
  return Divide(1.0 + t * s, 1.0 - t * s);
}

}  // namespace

ParamInfo LowPassDesign::DescribeParameter(int32_t index) {
  switch (index) {
    case 0:
      return SampleRateParam();
    case 1:
      return OrderParam();
    case 2:
      return CutoffFrequencyParam();
    default:
      throw std::logic_error("invalid usage of ParamInfo");
  }
}

void LowPassDesign::ApplySettings(const double* settings) {
  const double sampleRate = settings[0];
  // The layouts have room for maxOrder poles only, so the order is held to the range the design offers
  // (a NaN order counts as the lowest).
  const double wanted = std::trunc(settings[1]);
  const int32_t order = wanted >= maxOrder ? maxOrder : (wanted >= 1.0 ? static_cast<int32_t>(wanted) : 1);
  const double cutoff = settings[2];
  DesignPrototype(order);
  TransformToDigital(cutoff / sampleRate);
  chain.Build(digital);
}

void LowPassDesign::DesignPrototype(int32_t order) {
  if (order == cachedOrder) return;
  if (order < 1 || order > maxOrder) throw std::out_of_range("filter order out of range");
  // The cache is claimed only once the prototype is complete, so that a failed search is retried.
  cachedOrder = -1;
  ++prototypeComputations;
  analog.Reset();

  double w[kMaxOrder + 1];
  OptimumLPolynomial(order, w);

  // 1 + L_n(-s^2): only even powers of s, with the sign of (-1)^i on the coefficient of s^(2i).
  const int degree = 2 * order;
  Complex poly[kMaxRootDegree + 1];
  for (int j = 0; j <= degree; ++j) poly[j] = Complex(0.0, 0.0);
  poly[0] = Complex(1.0 + w[0], 0.0);
  for (int i = 1; i <= order; ++i) poly[2 * i] = Complex(i % 2 == 0 ? w[i] : -w[i], 0.0);

  Complex roots[kMaxRootDegree];
  FindRoots(poly, degree, roots, true, true);

  // The stable half: left-half-plane roots first, each group in its found order, then the first n by
  // imaginary part.
  Complex ordered[kMaxRootDegree];
  int front = 0;
  for (int j = 0; j < degree; ++j) {
    if (roots[j].real() <= 0.0) ordered[front++] = roots[j];
  }
  for (int j = 0; j < degree; ++j) {
    if (!(roots[j].real() <= 0.0)) ordered[front++] = roots[j];
  }
  SortByImaginaryDescending(ordered, order);

  const Complex infinity(std::numeric_limits<double>::infinity(), 0.0);
  for (int i = 0; i < order / 2; ++i) analog.AddConjugatePair(ordered[i], infinity);
  if (order % 2 != 0) analog.AddSingle(Complex(ordered[order / 2].real(), 0.0), infinity);
  analog.referenceFrequency = 0.0;
  analog.referenceGain = 1.0;
  cachedOrder = order;
}

void LowPassDesign::TransformToDigital(double fc) {
  digital.Reset();
  const double t = std::tan(kPi * fc);
  for (int i = 0; i < analog.PairCount(); ++i) {
    const RootPair& pair = analog.pairs[i];
    if (pair.IsSingle()) {
      digital.AddSingle(BilinearMap(pair.pole1, t), BilinearMap(pair.zero1, t));
    } else {
      digital.AddConjugatePair(BilinearMap(pair.pole1, t), BilinearMap(pair.zero1, t));
    }
  }
  digital.referenceFrequency = analog.referenceFrequency;
  digital.referenceGain = analog.referenceGain;
}

}  // namespace Dsp::Legendre::Design
