// The optimum-L characteristic polynomial behind the Legendre low-pass.
#pragma once

namespace Dsp::Legendre {

constexpr int kMaxOrder = 8;

// Coefficients w[0 ... n] (lowest power first) of L_n(x), x = w^2, for 1 <= n <= kMaxOrder, such that
// the prototype's squared magnitude is 1 / (1 + L_n(w^2)). L_n(1) = 1 for every n.
void OptimumLPolynomial(int n, double* w);

}  // namespace Dsp::Legendre
