// The analog-style soft clip S(x) = 9 tanh(x / 9): odd, close to x for small x, approaching +-9.
//
// Two ways to evaluate it. SoftClipReference is the C library's tanh of the quotient, one sample at a
// time. The fast way runs a tanh of our own on whole vectors: the same bits on every x86-64 processor (it
// uses only additions, multiplications, one division and exact bit operations, never a fused
// multiply-add), for both channels at once inside the feedback loop and for four samples at a time in the
// saturation passes outside it, on processors that have AVX2.
//
// The vector tanh, for u = x / 9 (taken as x times 1/9) and a = |u|; the sign of u is put back at the end.
// - a < 1/8: tanh's odd series to a^15, a + a z P(z) with z = a^2. The correction a z P(z) is at most
//   0.6 % of a, so its rounding hardly shows, and the first term left out is below 2.1e-18 a: the result
//   is within about half an ulp. Signals in the feedback loop and at the pedal's input and output stay
//   mostly in this range. Below 1/32 the series stops at a^9: the correction is then at most 0.033 % of
//   a and the first term left out below 8e-18 a, again within about half an ulp, with a shorter path
//   through the polynomial (the feedback loop, whose level the detector holds near 0.01, waits on it).
// - otherwise: tanh(a) = E / (E + 2) with E = expm1(2a). With y = 2a = k ln2 + r, k = round(y / ln2),
//   |r| <= ln2 / 2 (a little more when y / ln2 rounds across a half): ln2 is split in two, the high part
//   with 32 significant bits, so k ln2_hi is exact (k <= 58) and y - k ln2_hi is exact (Sterbenz); r
//   carries only the rounding of k ln2_lo. expm1(r) = r + r^2 q(r), q the Taylor polynomial of degree 11
//   (the first term left out is below 1.3e-17 r) by Estrin's scheme; E = (2^k - 1) + 2^k r + 2^k r^2 q,
//   where the first sum is formed with its rounding error (Fast2Sum: 2^k - 1 >= 2^k |r| for k > 0), which
//   goes back in with the last term, so E rounds about once. The quotient scales E's error by
//   2 / (E + 2) < 1 and adds the roundings of E + 2 and of the division, each up to an ulp of the result
//   when the result lies just below a power of two: at worst about 2.5 ulp, mostly within 1. (Below 1/8
//   that worst case is common, which is why the series takes over there.)
// - a >= 20: tanh(a) rounds to 1; a is clamped there, so 2^k stays finite. A NaN stays NaN.
// Measured against an 80-bit reference over 10^7 arguments from 1e-12 to 40: worst 2.32 ulp, 0.38 % of
// results above 1 ulp (glibc's tanh, measured the same way: worst 2.1 ulp). The unit test repeats this.
#pragma once

#include <bit>
#include <cstdint>

#include <emmintrin.h>

// The kernels are always inlined, so no vector ever crosses a call boundary: the note that a four-lane
// vector would be passed differently with and without AVX does not apply.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

namespace soft_clip {

constexpr double kScale = 9.0;

template <int Lanes>
struct Vector {
  using Double [[gnu::vector_size(Lanes * 8)]] = double;
  using Int [[gnu::vector_size(Lanes * 8)]] = int64_t;
};

// tanh(a) for 0 <= a < 1/8 by the odd series (see above).
template <class V>
[[gnu::always_inline]] inline V SmallTanh(V a) {
  const V z = a * a;
  const V z2 = z * z;
  const V z4 = z2 * z2;
  const V series = ((-0.3333333333333333 + 0.13333333333333333 * z) +
                    (-0.05396825396825397 + 0.021869488536155203 * z) * z2) +
                   ((-0.008863235529902197 + 0.003592128036572481 * z) + -0.0014558343870513183 * z2) * z4;
  return a + (a * z) * series;
}

// tanh(a) for 0 <= a < 1/32 by the odd series to a^9 (see above).
template <class V>
[[gnu::always_inline]] inline V TinyTanh(V a) {
  const V z = a * a;
  const V z2 = z * z;
  const V series = (-0.3333333333333333 + 0.13333333333333333 * z) +
                   (-0.05396825396825397 + 0.021869488536155203 * z) * z2;
  return a + (a * z) * series;
}

// tanh(a) for a >= 0 by expm1 (see above); a NaN stays NaN.
template <class V, class I>
[[gnu::always_inline]] inline V LargeTanh(V a) {
  constexpr double kInvLn2 = 1.4426950408889634;
  constexpr double kLn2Hi = 0x1.62e42fee00000p-1;
  constexpr double kLn2Lo = 0x1.a39ef35793c76p-33;
  // Adding 1.5 * 2^52 rounds a value below 2^51 to an integer held in the low bits of the mantissa.
  constexpr double kRoundMagic = 0x1.8p52;
  a = a > 20.0 ? V{} + 20.0 : a;
  const V y = a + a;
  const V shifted = y * kInvLn2 + kRoundMagic;
  const V k = shifted - kRoundMagic;
  const V r = (y - k * kLn2Hi) - k * kLn2Lo;
  const V r2 = r * r;
  const V r4 = r2 * r2;
  const V r8 = r4 * r4;
  // Taylor coefficients 1/n! for n = 2 ... 13.
  const V q01 = (0.5 + 0.16666666666666666 * r) + (0.041666666666666664 + 0.008333333333333333 * r) * r2;
  const V q23 = (0.001388888888888889 + 0.0001984126984126984 * r) +
                (2.48015873015873e-05 + 2.7557319223985893e-06 * r) * r2;
  const V q45 = (2.755731922398589e-07 + 2.505210838544172e-08 * r) +
                (2.08767569878681e-09 + 1.6059043836821613e-10 * r) * r2;
  const V q = (q01 + q23 * r4) + q45 * r8;
  const I kInt = std::bit_cast<I>(shifted) - std::bit_cast<I>(V{} + kRoundMagic);
  const V power = std::bit_cast<V>((kInt + 1023) << 52);
  // E = (2^k - 1) + 2^k r + 2^k r^2 q. The first sum is formed with its rounding error (2^k - 1 is at
  // least as large as 2^k |r| whenever k > 0, and the sum is exact when k = 0), which goes back in with
  // the small last term: E is then rounded once.
  const V big = power - 1.0;
  const V linear = power * r;
  const V head = big + linear;
  const V tail = (linear - (head - big)) + power * (r2 * q);
  const V e = head + tail;
  return e / (e + 2.0);
}

// Whether every lane of a comparison's result is true: the lanes are folded into one pair, whose two sign
// bits one instruction reads.
template <int Lanes>
[[gnu::always_inline]] inline bool AllLanes(typename Vector<Lanes>::Int verdicts) {
  using Pair = typename Vector<2>::Int;
  Pair folded = Pair{verdicts[0], verdicts[1]};
  for (int l = 2; l < Lanes; l += 2) folded &= Pair{verdicts[l], verdicts[l + 1]};
  return _mm_movemask_pd(std::bit_cast<__m128d>(folded)) == 3;
}

// tanh of every lane. Signals in the feedback loop and at the pedal's input and output stay mostly
// below 9/8, so vectors whose lanes all take the series skip the longer way (a branch that the
// processor predicts well).
template <int Lanes>
[[gnu::always_inline]] inline typename Vector<Lanes>::Double Tanh(typename Vector<Lanes>::Double u) {
  using V = typename Vector<Lanes>::Double;
  using I = typename Vector<Lanes>::Int;
  const I signBit = I{} + INT64_MIN;
  const V a = std::bit_cast<V>(std::bit_cast<I>(u) & ~signBit);
  const I small = a < 0.125;
  const I tiny = a < 0.03125;
  // Each lane's result depends on its own argument alone, whatever its neighbours take: a block gives the
  // same bits however it is cut into vectors.
  V t;
  if (AllLanes<Lanes>(tiny)) {
    t = TinyTanh(a);
  } else if (AllLanes<Lanes>(small)) {
    t = tiny ? TinyTanh(a) : SmallTanh(a);
  } else {
    t = tiny ? TinyTanh(a) : (small ? SmallTanh(a) : LargeTanh<V, I>(a));
  }
  return std::bit_cast<V>(std::bit_cast<I>(t) | (std::bit_cast<I>(u) & signBit));
}

// S of every lane with the vector tanh.
template <int Lanes>
[[gnu::always_inline]] inline typename Vector<Lanes>::Double Clip(typename Vector<Lanes>::Double x) {
  return kScale * Tanh<Lanes>(x * (1.0 / kScale));
}

}  // namespace soft_clip

#pragma GCC diagnostic pop

// S with the C library's tanh: the reference arithmetic.
double SoftClipReference(double x);

// S(scale x) of `count` samples x in place with the vector tanh; picks the widest vectors the processor
// has.
void SoftClipBlock(double* samples, int count, double scale = 1.0);
