// The Legendre design against known values: the characteristic polynomials, the complex arithmetic of
// the root finder, the prototype poles, the digital chain at the oversampled rates and its response, and
// the prototype cache.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <random>
#include <stdexcept>

#include "engine/dsp/laguerre.h"
#include "engine/dsp/legendre_design.h"
#include "engine/dsp/optimum_l.h"

namespace {

using Dsp::Complex;
using LowPass8 = Dsp::Legendre::Design::LowPass<8>;

double Db(Complex h) { return 20.0 * std::log10(std::abs(h)); }

void Apply(LowPass8& design, double rate, double order, double cutoff) {
  const double settings[3] = {rate, order, cutoff};
  design.ApplySettings(settings);
}

TEST(OptimumLPolynomial, MatchesTheIntegerCoefficientsForEveryOrder) {
  const std::vector<std::vector<double>> expected = {
      {0, 1},
      {0, 0, 1},
      {0, 1, -3, 3},
      {0, 0, 3, -8, 6},
      {0, 1, -8, 28, -40, 20},
      {0, 0, 6, -40, 105, -120, 50},
      {0, 1, -15, 105, -355, 615, -525, 175},
      {0, 0, 10, -120, 615, -1624, 2310, -1680, 490},
  };
  for (int n = 1; n <= 8; ++n) {
    double w[9];
    Dsp::Legendre::OptimumLPolynomial(n, w);
    for (int i = 0; i <= n; ++i) {
      EXPECT_NEAR(w[i], expected[n - 1][i], 1e-9 * std::max(1.0, std::fabs(expected[n - 1][i])))
          << "n=" << n << " i=" << i;
    }
  }
}

TEST(FindRoots, FindsPolishedRootsSortedByImaginaryPart) {
  // (x - 2)(x^2 + 1)(x + 3) = x^4 + x^3 - 5x^2 + x - 6
  const Complex poly[5] = {-6, 1, -5, 1, 1};
  Complex roots[4];
  Dsp::FindRoots(poly, 4, roots);
  EXPECT_NEAR(roots[0].imag(), 1.0, 1e-14);
  EXPECT_NEAR(roots[0].real(), 0.0, 1e-14);
  EXPECT_NEAR(roots[3].imag(), -1.0, 1e-14);
  EXPECT_NEAR(roots[1].imag(), 0.0, 1e-14);
  EXPECT_NEAR(roots[2].imag(), 0.0, 1e-14);
  EXPECT_NEAR(std::min(roots[1].real(), roots[2].real()), -3.0, 1e-14);
  EXPECT_NEAR(std::max(roots[1].real(), roots[2].real()), 2.0, 1e-14);
}

// The modulus and the square root on exact cases, at the ends of the range and on infinities and NaN.
TEST(ComplexMath, ModulusAndSquareRootOnExactAndEdgeCases) {
  const double inf = INFINITY;
  const struct {
    double x, y, modulus;
  } moduli[] = {{3, 4, 5},
                {-5, 12, 13},
                {0, -7, 7},
                {0, 0, 0},
                {3e300, 4e300, 5e300},     // x^2 would overflow
                {3e-320, 4e-320, 5e-320},  // subnormal parts
                {1.0, 0x1p-60, 1.0},       // the smaller part only rounds
                {DBL_MAX, DBL_MAX, inf},   // the modulus itself overflows
                {NAN, inf, inf},
                {-inf, NAN, inf}};
  for (const auto& m : moduli) {
    EXPECT_EQ(Dsp::Modulus(Complex(m.x, m.y)), m.modulus) << m.x << " " << m.y;
  }
  EXPECT_TRUE(std::isnan(Dsp::Modulus(Complex(NAN, 1.0))));

  const struct {
    Complex z, root;
  } roots[] = {{{4, 0}, {2, 0}},
               {{-4, 0}, {0, 2}},
               {{-4, -0.0}, {0, -2}},  // the two sides of the cut along the negative reals
               {{0, 2}, {1, 1}},
               {{0, -2}, {1, -1}},
               {{-5, 12}, {2, 3}},
               {{-5, -12}, {2, -3}},
               {{7, 24}, {4, 3}},
               {{0x1p1018 * 7, 0x1p1018 * 24}, {0x1p509 * 4, 0x1p509 * 3}},      // scaled down
               {{0x1p-1060 * 7, 0x1p-1060 * 24}, {0x1p-530 * 4, 0x1p-530 * 3}},  // scaled up
               {{inf, 1}, {inf, 0}},
               {{-inf, 1}, {0, inf}},
               {{1, -inf}, {inf, -inf}}};
  for (const auto& r : roots) {
    const Complex root = Dsp::SquareRoot(r.z);
    EXPECT_EQ(root, r.root) << r.z;
    EXPECT_EQ(std::signbit(root.imag()), std::signbit(r.root.imag())) << r.z;
  }
  EXPECT_TRUE(std::isnan(Dsp::SquareRoot(Complex(NAN, 1.0)).real()));
}

// Over the whole range: the modulus within an ulp of an extended-precision one, the square root in the
// right half-plane and squaring back to its argument.
TEST(ComplexMath, ModulusWithinAnUlpAndSquareRootSquaresBack) {
  std::mt19937_64 random(11);
  std::uniform_real_distribution<double> mantissa(1.0, 2.0);
  std::uniform_int_distribution<int> exponent(-1000, 1000);
  for (int i = 0; i < 200000; ++i) {
    const int e = exponent(random);
    const double x = std::ldexp(mantissa(random), e) * (i % 2 ? -1 : 1);
    // Mostly parts of about the same size, where the two squares' roundings matter most.
    const double y = std::ldexp(mantissa(random), i % 4 ? e + exponent(random) / 100 : exponent(random)) *
                     (i % 3 ? 1 : -1);
    const double m = Dsp::Modulus(Complex(x, y));
    const int scale = std::ilogb(std::fmax(std::fabs(x), std::fabs(y)));
    const long double sx = std::ldexp(static_cast<long double>(x), -scale);
    const long double sy = std::ldexp(static_cast<long double>(y), -scale);
    const long double reference = std::ldexp(std::sqrt(sx * sx + sy * sy), scale);
    const double ulp = std::nextafter(m, INFINITY) - m;
    ASSERT_LE(std::fabs(static_cast<long double>(m) - reference), ulp) << x << " " << y;

    const Complex z(x, y);
    const Complex root = Dsp::SquareRoot(z);
    ASSERT_GE(root.real(), 0.0) << z;
    const Complex back = root * root;
    ASSERT_NEAR(back.real(), x, 8e-16 * m) << z;
    ASSERT_NEAR(back.imag(), y, 8e-16 * m) << z;
  }
}

TEST(LaguerreRoot, ReportsFailureWhenTheIterationCannotConverge) {
  // A polynomial whose coefficients are not finite never meets the stopping test.
  const Complex poly[3] = {Complex(NAN, 0), 0, 1};
  Complex x(0.5, 0.5);
  try {
    Dsp::LaguerreRoot(poly, 2, x);
    FAIL() << "expected a logic error";
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "laguerre failed");
  }
}

TEST(LegendreLowPass, EighthOrderPrototypePoles) {
  LowPass8 design;
  design.DesignPrototype(8);
  const Dsp::RootLayout& analog = design.AnalogLayout();
  ASSERT_EQ(analog.rootCount, 8);
  const Complex expected[4] = {{-0.0689421576, 0.9879709681},
                               {-0.1942758813, 0.8247667245},
                               {-0.3002840049, 0.5410422454},
                               {-0.3671763101, 0.1808791995}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(analog.pairs[i].pole1.real(), expected[i].real(), 1e-10) << i;
    EXPECT_NEAR(analog.pairs[i].pole1.imag(), expected[i].imag(), 1e-10) << i;
    EXPECT_EQ(analog.pairs[i].pole2, std::conj(analog.pairs[i].pole1));
    EXPECT_TRUE(std::isinf(analog.pairs[i].zero1.real()));
  }
  // Every order has |H(j1)| = 1/sqrt(2): the product over the poles of |j - p| is sqrt(2).
  for (int n = 1; n <= 8; ++n) {
    LowPass8 d;
    d.DesignPrototype(n);
    double product = 1.0;
    for (int i = 0; i < d.AnalogLayout().PairCount(); ++i) {
      const Dsp::RootPair& pair = d.AnalogLayout().pairs[i];
      product *= std::abs(Complex(0, 1) - pair.pole1);
      if (!pair.IsSingle()) product *= std::abs(Complex(0, 1) - pair.pole2);
    }
    // Normalise by the gain at DC, the product of |p|.
    double dc = 1.0;
    for (int i = 0; i < d.AnalogLayout().PairCount(); ++i) {
      const Dsp::RootPair& pair = d.AnalogLayout().pairs[i];
      dc *= std::abs(pair.pole1) * (pair.IsSingle() ? 1.0 : std::abs(pair.pole2));
    }
    EXPECT_NEAR(dc / product, 1.0 / std::sqrt(2.0), 1e-12) << "order " << n;
  }
}

TEST(LegendreLowPass, EighthOrderChainAt176400HzWithCutoff22050Hz) {
  LowPass8 design;
  Apply(design, 176400, 8, 22050);
  const Dsp::BiquadChain& chain = design.Chain();
  ASSERT_EQ(chain.StageCount(), 4);
  const double denominators[4][2] = {{-1.3574590770, 0.9067837466},
                                     {-1.3656150695, 0.7493346828},
                                     {-1.4215822706, 0.6214966483},
                                     {-1.4573311753, 0.5435914554}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(chain.Stage(i).a1, denominators[i][0], 1e-9) << i;
    EXPECT_NEAR(chain.Stage(i).a2, denominators[i][1], 1e-9) << i;
    const double g = i == 0 ? 1.4199008836e-05 : 1.0;
    const double tolerance = i == 0 ? 1e-9 * g : 0.0;
    EXPECT_NEAR(chain.Stage(i).b0, g, tolerance) << i;
    EXPECT_NEAR(chain.Stage(i).b1, 2 * g, 2 * tolerance) << i;
    EXPECT_NEAR(chain.Stage(i).b2, g, tolerance) << i;
  }
  const struct {
    double hz, db;
  } response[] = {{0, 0.0}, {22050, -3.0103}, {24000, -14.83}, {30000, -42.74}, {44100, -85.43}};
  for (const auto& r : response) {
    EXPECT_NEAR(Db(chain.Response(r.hz / 176400)), r.db, 0.01) << r.hz << " Hz";
  }
}

// The chain the resampling filters get at 48 kHz with threefold oversampling, bit for bit: the design
// uses no function of the C library whose rounding differs between the platforms the module is built
// for, and a change here changes the output of every render at that rate.
TEST(LegendreLowPass, SameBitsOnEveryPlatform) {
  LowPass8 design;
  Apply(design, 144000, 8, 24000);
  const double expected[4][3] = {{-0x1.e9ff216d50d18p-1, 0x1.c60b4940d36b6p-1, 0x1.0465565263debp-13},
                                 {-0x1.0a16ee2a1a54dp+0, 0x1.630dfb906a5fp-1, 0x1p+0},
                                 {-0x1.2ef1c0e25fe55p+0, 0x1.0f2dbf7635438p-1, 0x1p+0},
                                 {-0x1.46aa55f09402ep+0, 0x1.b53c4100cdccp-2, 0x1p+0}};
  ASSERT_EQ(design.Chain().StageCount(), 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(design.Chain().Stage(i).a1, expected[i][0]) << i;
    EXPECT_EQ(design.Chain().Stage(i).a2, expected[i][1]) << i;
    EXPECT_EQ(design.Chain().Stage(i).b0, expected[i][2]) << i;
  }
}

TEST(LegendreLowPass, LowOrders) {
  LowPass8 design;
  Apply(design, 48000, 1, 1000);
  EXPECT_EQ(design.AnalogLayout().rootCount, 1);
  EXPECT_NEAR(design.AnalogLayout().pairs[0].pole1.real(), -1.0, 1e-14);
  EXPECT_EQ(design.AnalogLayout().pairs[0].pole1.imag(), 0.0);
  ASSERT_EQ(design.Chain().StageCount(), 1);
  EXPECT_EQ(design.Chain().Stage(0).a2, 0.0);
  EXPECT_EQ(design.Chain().Stage(0).b2, 0.0);
  EXPECT_NEAR(std::abs(design.Chain().Response(0)), 1.0, 1e-14);
  EXPECT_NEAR(Db(design.Chain().Response(1000.0 / 48000)), -3.0103, 1e-3);

  Apply(design, 48000, 2, 1000);
  ASSERT_EQ(design.AnalogLayout().rootCount, 2);
  EXPECT_NEAR(design.AnalogLayout().pairs[0].pole1.real(), -0.7071068, 1e-7);
  EXPECT_NEAR(design.AnalogLayout().pairs[0].pole1.imag(), 0.7071068, 1e-7);
  EXPECT_EQ(design.Chain().StageCount(), 1);
}

TEST(LegendreLowPass, OddOrderEndsWithAFirstOrderStage) {
  LowPass8 design;
  Apply(design, 96000, 5, 8000);
  ASSERT_EQ(design.Chain().StageCount(), 3);
  EXPECT_TRUE(design.DigitalLayout().pairs[2].IsSingle());
  EXPECT_EQ(design.Chain().Stage(2).a2, 0.0);
  EXPECT_NEAR(Db(design.Chain().Response(8000.0 / 96000)), -3.0103, 1e-3);
}

TEST(LegendreLowPass, PrototypeIsComputedOncePerOrder) {
  LowPass8 design;
  EXPECT_EQ(design.CachedOrder(), -1);
  Apply(design, 176400, 8, 22050);
  const double a1 = design.Chain().Stage(0).a1;
  Apply(design, 176400, 8, 22050);
  Apply(design, 144000, 8, 24000);  // a new rate and cutoff redesign the chain only
  EXPECT_EQ(design.PrototypeComputations(), 1);
  EXPECT_EQ(design.CachedOrder(), 8);
  EXPECT_NE(design.Chain().Stage(0).a1, a1);
  Apply(design, 144000, 4, 24000);
  Apply(design, 144000, 8, 24000);
  EXPECT_EQ(design.PrototypeComputations(), 3);
}

TEST(LegendreLowPass, CutoffAtNyquistGivesUnityStages) {
  LowPass8 design;
  Apply(design, 96000, 8, 48000);
  for (int i = 0; i < design.Chain().StageCount(); ++i) {
    EXPECT_NEAR(design.Chain().Stage(i).a1, 2.0, 1e-12);
    EXPECT_NEAR(design.Chain().Stage(i).a2, 1.0, 1e-12);
  }
  EXPECT_NEAR(std::abs(design.Chain().Response(0)), 1.0, 1e-12);
}

TEST(LegendreLowPass, OrderOutsideTheDesignIsHeldToItsRange) {
  LowPass8 design;
  Apply(design, 96000, 12, 8000);
  EXPECT_EQ(design.CachedOrder(), 8);
  Apply(design, 96000, 0, 8000);
  EXPECT_EQ(design.CachedOrder(), 1);
  Apply(design, 96000, NAN, 8000);
  EXPECT_EQ(design.CachedOrder(), 1);
  EXPECT_THROW(design.DesignPrototype(9), std::out_of_range);
}

}  // namespace
