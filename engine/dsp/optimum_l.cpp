#include "engine/dsp/optimum_l.h"

#include <cmath>

namespace Dsp::Legendre {

namespace {

constexpr double kSqrt2 = 1.4142135623730951;
// Polynomials here reach degree n + 2 during integration.
constexpr int kMaxTerms = 2 * kMaxOrder + 3;

}  // namespace

void OptimumLPolynomial(int n, double* w) {
  const int k = (n - 1) / 2;

  // Weights of the Legendre polynomials in the odd- or even-order sum.
  double a[kMaxTerms] = {};
  if (n % 2 != 0) {
    for (int i = 0; i <= k; ++i) a[i] = (2 * i + 1) / ((k + 1) * kSqrt2);
  } else {
    const double r = std::sqrt(double((k + 1) * (k + 2)));
    for (int i = k % 2; i <= k; i += 2) a[i] = (2 * i + 1) / r;
  }

  // Legendre polynomials P_0 ... P_k as coefficient arrays, by the three-term recurrence.
  double p[kMaxOrder][kMaxTerms] = {};
  p[0][0] = 1.0;
  p[1][1] = 1.0;
  p[2][0] = -0.5;
  p[2][2] = 1.5;
  for (int i = 3; i <= k; ++i) {
    for (int j = 0; j < i; ++j) {
      p[i][j + 1] += (2 * i - 1) * p[i - 1][j] / i;
      p[i][j] -= (i - 1) * p[i - 2][j] / i;
    }
  }

  // s = sum of a[i] P_i, then v = s^2.
  double s[kMaxTerms] = {};
  s[0] = a[0];
  s[1] = k >= 1 ? a[1] : 0.0;
  for (int i = 2; i <= k; ++i) {
    for (int j = 0; j <= i; ++j) s[j] += a[i] * p[i][j];
  }
  double v[kMaxTerms] = {};
  for (int i = 0; i <= k; ++i) {
    for (int j = 0; j <= k; ++j) v[i + j] += s[i] * s[j];
  }
  v[2 * k + 1] = 0.0;

  // Even orders carry the extra factor (x + 1).
  if (n % 2 == 0) {
    for (int i = n; i >= 0; --i) v[i + 1] += v[i];
  }

  // Integrate, then take the definite integral from -1 to 2x - 1.
  for (int i = n + 1; i >= 0; --i) v[i + 1] = v[i] / (i + 1);
  v[0] = 0.0;

  for (int i = 0; i <= n; ++i) w[i] = 0.0;
  double t[kMaxTerms] = {};
  t[0] = -1.0;
  t[1] = 2.0;
  for (int i = 1; i <= n; ++i) {
    if (i > 1) {
      // t = t * (2x - 1)
      for (int j = i; j >= 1; --j) t[j] = 2.0 * t[j - 1] - t[j];
      t[0] = -t[0];
    }
    for (int j = i; j >= 1; --j) w[j] += v[i] * t[j];
  }
  if (n % 2 == 0) w[1] = 0.0;
}

}  // namespace Dsp::Legendre
