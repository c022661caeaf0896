// Complex helpers with the numerical care the designs rely on: a modulus that neither overflows nor
// underflows, and a division that scales by the larger part of the divisor.
#pragma once

#include <cmath>
#include <complex>
#include <limits>

namespace Dsp {

using Complex = std::complex<double>;

inline double Modulus(Complex z) { return std::hypot(z.real(), z.imag()); }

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
