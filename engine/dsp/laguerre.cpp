/*
 * Finds complex polynomial roots one by one with Laguerre's iteration, dividing each out of a
 * working copy before seeking the next. It then optionally refines every root on the original
 * polynomial and orders the roots by imaginary part.
 */
#include "engine/dsp/laguerre.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace Dsp {

namespace {

constexpr double kEpsilon = 2.220446049250313e-16;
constexpr int kMaxIterations = 80;
// Every tenth iteration takes only a fraction of the step, which breaks limit cycles.
constexpr int kDampingPeriod = 10;
constexpr double kDampingFractions[] = {0.0, 0.5, 0.25, 0.75, 0.13, 0.38, 0.62, 0.88, 1.0};
constexpr double kRealRootThreshold = 2e-30;

}  // namespace

void LaguerreRoot(const Complex* a, int m, Complex& x) {
  const double md = m;
  for (int iteration = 1; iteration <= kMaxIterations; ++iteration) {
    Complex b = a[m];
    double err = Modulus(b);
    Complex d(0.0, 0.0);
    Complex f(0.0, 0.0);
    const double abx = Modulus(x);
    // Horner's scheme gives b = p(x), d = p'(x) and f = p''(x)/2, while err bounds the rounding
    // error in b.
    for (int j = m - 1; j >= 0; --j) {
      f = x * f + d;
      d = x * d + b;
      b = x * b + a[j];
      err = Modulus(b) + abx * err;
    }
    err *= kEpsilon;
    // Stops once |p(x)| lies within that rounding bound, since no step could then improve x.
    if (err >= Modulus(b)) return;

    const Complex g = Divide(d, b);
    const Complex g2 = g * g;
    const Complex h = g2 - Divide(2.0 * f, b);
    const Complex sq = SquareRoot((md - 1) * (md * h - g2));
    Complex gp = g + sq;
    const Complex gm = g - sq;
    const double abp = Modulus(gp);
    const double abm = Modulus(gm);
    if (abp < abm) gp = gm;
    // When both denominators vanish, it steps by 1 + |x| in a direction that turns with the
    // iteration count.
    const Complex dx = std::max(abp, abm) > 0.0
                           ? Divide(md, gp)
                           : (1 + abx) * Complex(std::cos(double(iteration)), std::sin(double(iteration)));
    const Complex x1 = x - dx;
    if (x == x1) return;
    if (iteration % kDampingPeriod != 0) {
      x = x1;
    } else {
      // Iteration 10 uses table entry 1 (half the step), iteration 20 uses entry 2 (a quarter),
      // and so on up to entry 8 at iteration 80.
      x = x - kDampingFractions[iteration / kDampingPeriod] * dx;
    }
  }
  throw std::logic_error("laguerre failed");
}

void SortByImaginaryDescending(Complex* roots, int count) {
  for (int j = 1; j < count; ++j) {
    const Complex x = roots[j];
    int i = j - 1;
    while (i >= 0 && roots[i].imag() < x.imag()) {
      roots[i + 1] = roots[i];
      --i;
    }
    roots[i + 1] = x;
  }
}

void FindRoots(const Complex* poly, int m, Complex* roots, bool polish, bool sort) {
  if (m < 0 || m > kMaxRootDegree) throw std::length_error("polynomial degree out of range");
  Complex e[kMaxRootDegree + 1];
  std::copy(poly, poly + m + 1, e);
  for (int j = m - 1; j >= 0; --j) {
    Complex x(0.0, 0.0);
    LaguerreRoot(e, j + 1, x);
    // An imaginary part within 2e-30 of the real part's magnitude is zeroed, so real roots come
    // out exactly real.
    if (std::fabs(x.imag()) <= kRealRootThreshold * std::fabs(x.real())) x.imag(0.0);
    roots[j] = x;
    // Deflate: divide the found root out of the working polynomial.
    Complex b = e[j + 1];
    // Synthetic division by (z - x) leaves the degree-j quotient in e[0 ... j].
    for (int i = j; i >= 0; --i) {
      const Complex t = e[i];
      e[i] = b;
      b = x * b + t;
    }
  }
  if (polish) {
    for (int j = 0; j < m; ++j) LaguerreRoot(poly, m, roots[j]);
  }
  if (sort) SortByImaginaryDescending(roots, m);
}

}  // namespace Dsp
