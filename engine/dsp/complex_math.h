// Complex helpers with the numerical care the designs rely on: a modulus that neither overflows nor
// underflows, a square root, and a division that scales by the larger part of the divisor.
//
// The modulus and the square root are our own, built from IEEE operations alone (additions,
// multiplications, divisions and square roots, each correctly rounded), so a design gives the same bits
// with every C library. The root finder amplifies a last-bit difference of either into tens of ulp in
// the filter coefficients, which then shows in the residue the resampling filters leave during silence;
// the C libraries of the two platforms the module is built for round hypot and csqrt differently. Both
// are arranged to give, bit for bit, what the C library of the Linux build (glibc) gives for finite
// arguments, so the Linux build's output has not changed with them.
#pragma once

#include <cfloat>
#include <cmath>
#include <complex>
#include <limits>

namespace Dsp {

using Complex = std::complex<double>;

namespace detail {

// sqrt(ax^2 + ay^2) for ax >= ay > 0 in the normal range, by C. F. Borges' corrected algorithm ("An
// improved algorithm for hypot(a, b)", 2019) in its form without a fused multiply-add: the rounded root
// h is moved by the residual (ax^2 + ay^2 - h^2) / 2h, the residual written so that its terms round
// little. Within an ulp; almost always correctly rounded.
inline double HypotKernel(double ax, double ay) {
  double h = std::sqrt(ax * ax + ay * ay);
  double t1, t2;
  if (h <= 2.0 * ay) {
    const double delta = h - ay;
    t1 = ax * (2.0 * delta - ax);
    t2 = (delta - 2.0 * (ax - ay)) * delta;
  } else {
    const double delta = h - ax;
    t1 = 2.0 * delta * (ax - 2.0 * ay);
    t2 = (4.0 * delta - ay) * ay + delta * delta;
  }
  return h - (t1 + t2) / (2.0 * h);
}

}  // namespace detail

// hypot(x, y): infinite if either part is, NaN if either is NaN otherwise. Arguments far from 1 are
// scaled by 2^600 (exactly) into the kernel's range; a part below 2^-54 of the other only rounds.
inline double Hypot(double x, double y) {
  if (!std::isfinite(x) || !std::isfinite(y)) {
    if (std::isinf(x) || std::isinf(y)) return std::numeric_limits<double>::infinity();
    return x + y;
  }
  x = std::fabs(x);
  y = std::fabs(y);
  const double ax = x < y ? y : x;
  const double ay = x < y ? x : y;
  constexpr double kScale = 0x1p-600;
  constexpr double kNegligible = 0x1p-54;
  if (ax > 0x1p+511) {
    if (ay <= ax * kNegligible) return ax + ay;
    return detail::HypotKernel(ax * kScale, ay * kScale) / kScale;
  }
  if (ay < 0x1p-511) {
    if (ax >= ay / kNegligible) return ax + ay;
    return detail::HypotKernel(ax / kScale, ay / kScale) * kScale;
  }
  if (ay <= ax * kNegligible) return ax + ay;
  return detail::HypotKernel(ax, ay);
}

inline double Modulus(Complex z) { return Hypot(z.real(), z.imag()); }

// The principal square root: real part >= 0, imaginary part with the sign of z's (so -4 - 0i gives
// -2i). From d = |z|: the part that does not cancel is sqrt((d + |re|) / 2), the other is im / 2 over it.
// Arguments near the largest doubles are scaled by 1/4 and the result by 2; both parts below twice the
// smallest normal are scaled up by 2^54 and the result down by 2^27. Infinite and NaN parts give what C's
// csqrt gives.
inline Complex SquareRoot(Complex z) {
  double re = z.real();
  double im = z.imag();
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  if (std::isinf(im)) return Complex(kInfinity, im);
  if (std::isinf(re)) {
    // The NaN of an undefined imaginary part stays where the result's size does not go.
    if (re > 0) return Complex(re, std::isnan(im) ? im : std::copysign(0.0, im));
    return Complex(std::isnan(im) ? im : 0.0, std::copysign(-re, im));
  }
  if (std::isnan(re) || std::isnan(im)) return Complex(re + im, re + im);
  if (im == 0.0) {
    if (re <= 0.0) return Complex(0.0, std::copysign(std::sqrt(-re), im));
    return Complex(std::sqrt(re), im);
  }
  if (re == 0.0) {
    const double r = std::sqrt(0.5 * std::fabs(im));
    return Complex(r, std::copysign(r, im));
  }
  // The result's factor: 2 after a scale-down by 1/4, 2^-27 after a scale-up by 2^54 (all exact).
  double unscale = 1.0;
  if (std::fabs(re) > DBL_MAX / 4) {
    re *= 0.25;
    im *= 0.25;
    unscale = 2.0;
  } else if (std::fabs(im) > DBL_MAX / 4) {
    // A real part that would fall below the normal range adds nothing to the modulus.
    re = std::fabs(re) >= 4 * DBL_MIN ? re * 0.25 : 0.0;
    im *= 0.25;
    unscale = 2.0;
  } else if (std::fabs(re) < 2 * DBL_MIN && std::fabs(im) < 2 * DBL_MIN) {
    re *= 0x1p54;
    im *= 0x1p54;
    unscale = 0x1p-27;
  }
  const double d = Hypot(re, im);
  double r, s;
  // After a scale-down, a part that came out small is divided out of the unscaled other part, so that
  // it is rounded only once.
  if (re > 0.0) {
    r = std::sqrt(0.5 * (d + re));
    if (unscale == 2.0 && std::fabs(im) < 1.0) {
      s = im / r;
      r *= 2.0;
      unscale = 1.0;
    } else {
      s = 0.5 * (im / r);
    }
  } else {
    s = std::sqrt(0.5 * (d - re));
    if (unscale == 2.0 && std::fabs(re) < 1.0) {
      r = std::fabs(im / s);
      s *= 2.0;
      unscale = 1.0;
    } else {
      r = std::fabs(0.5 * (im / s));
    }
  }
  r *= unscale;
  s *= unscale;
  return Complex(r, std::copysign(s, im));
}

// n / d by scaling with the larger part of d. A zero or non-finite divisor gives NaN in both parts.
inline Complex Divide(Complex n, Complex d) {
  const double dr = d.real();
  const double di = d.imag();
  if (!std::isfinite(dr) || !std::isfinite(di) || (dr == 0.0 && di == 0.0)) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    return Complex(nan, nan);
  }
  if (std::fabs(dr) >= std::fabs(di)) {
    const double ratio = di / dr;
    const double denom = dr + ratio * di;
    return Complex((n.real() + n.imag() * ratio) / denom, (n.imag() - n.real() * ratio) / denom);
  }
  const double ratio = dr / di;
  const double denom = di + ratio * dr;
  return Complex((n.real() * ratio + n.imag()) / denom, (n.imag() * ratio - n.real()) / denom);
}

inline Complex Divide(double n, Complex d) { return Divide(Complex(n, 0.0), d); }

}  // namespace Dsp
