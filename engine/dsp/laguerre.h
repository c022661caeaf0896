// Polynomial roots by Laguerre's method, with deflation, polishing and ordering.
#pragma once

#include "engine/dsp/complex_math.h"

namespace Dsp {

// The highest polynomial degree the designs hand to the root finder (twice the largest order).
constexpr int kMaxRootDegree = 2 * 8;

// Improves x towards a root of a[0] + a[1] x + ... + a[m] x^m. Throws std::logic_error("laguerre failed")
// when the iteration limit passes without convergence.
void LaguerreRoot(const Complex* a, int m, Complex& x);

// The m roots of poly[0 ... m] (0 <= m <= kMaxRootDegree, else std::length_error) into roots[0 ... m-1];
// optionally polished on the undeflated polynomial and sorted by imaginary part, largest first.
void FindRoots(const Complex* poly, int m, Complex* roots, bool polish = true, bool sort = true);

// Stable insertion sort by imaginary part, largest first: equal parts keep their order.
void SortByImaginaryDescending(Complex* roots, int count);

}  // namespace Dsp
