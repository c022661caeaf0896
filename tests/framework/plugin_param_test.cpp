/*
 * Checks PluginParam's definition, value mapping and display. DefineFloat and DefineBoolean set
 * the range, step, label and curve, and the decimal count is taken from the step.
 * SetFromNormalised and ToNormalised map between a 0..1 position and a plain value through the
 * curve, clamping to the range. FormatValue prints a plain or normalised value, optionally through
 * value texts. Most cases build on Percent, a 0..100 parameter at 50 with the label "%".
 */
#include "framework/plugin_param.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Formats into a 32-byte buffer; the texts flag lets a value that has a text show the text instead
// of the number.
std::string Format(const PluginParam& p, double x, bool normalised, bool texts) {
  char out[32];
  p.FormatValue(x, normalised, out, texts);
  return out;
}

PluginParam Percent(double step = 0.1, double curve = 1.0) {
  PluginParam p;
  p.DefineFloat("Level", 50.0, 0.0, 100.0, step, "%", "", curve);
  return p;
}

TEST(PluginParam, DefineFloatStoresDefinitionAndCountsDecimalsFromStep) {
  struct Case {
    double step;
    int decimals;
  } cases[] = {{1.0, 0}, {0.1, 1}, {0.25, 2}, {0.01, 2}, {1.0 / 3.0, 6}};
  // Decimals follow the step: 0.25 and 0.01 both need 2, and 1/3, which never ends, stops at 6.
  for (const Case& c : cases) {
    PluginParam p;
    p.DefineFloat("X", 5.0, 0.0, 10.0, c.step, "", "", 0.0);
    EXPECT_EQ(p.Decimals(), c.decimals) << "step " << c.step;
    EXPECT_EQ(p.Curve(), 1.0) << "a zero curve keeps the current one";
  }

  PluginParam narrow;
  narrow.DefineFloat("Narrow", 0.0, 0.0, 0.5, 1.0, "", "", 1.0);
  EXPECT_EQ(narrow.Max(), 1.0) << "max is raised to min + step";
  EXPECT_EQ(narrow.Kind(), kParamFloat);

  PluginParam longName;
  longName.DefineFloat("A name that is far longer than thirty-one characters", 0, 0, 1, 1, "", "", 1);
  // Names longer than 31 characters are cut to 31.
  EXPECT_EQ(std::string(longName.Name()).size(), 31u);
}

TEST(PluginParam, FloatDisplayAndLabel) {
  PluginParam p = Percent();
  EXPECT_EQ(p.Value(), 50.0);
  EXPECT_EQ(Format(p, p.Value(), false, false), "50.0");
  // Normalised 0.25 on the linear 0..100 range is plain 25, shown with the one decimal that step
  // 0.1 gives.
  EXPECT_EQ(Format(p, 0.25, true, true), "25.0");
  EXPECT_STREQ(p.HostLabel(), "%");

  PluginParam whole = Percent(1.0);
  EXPECT_EQ(Format(whole, 100.0, false, true), "100");

  whole.SetShowNegated(true);
  // The negated display truncates toward zero before the sign, so 3.9 shows as -3.
  EXPECT_EQ(Format(whole, 3.9, false, false), "-3");
  // Values beyond the int32 range still print, saturated, instead of overflowing the conversion.
  EXPECT_EQ(Format(whole, -1e300, false, false), "2147483647");
}

TEST(PluginParam, BooleanQuantisesToTenthsAndShowsValueTexts) {
  PluginParam b;
  b.DefineBoolean("Bypass", true, "", "");
  EXPECT_EQ(b.Kind(), kParamBoolean);
  EXPECT_EQ(b.Value(), 1.0);
  EXPECT_EQ(b.DefaultValue(), 1.0);
  EXPECT_EQ(b.Decimals(), 1);
  EXPECT_EQ(Format(b, 1.0, false, true), "on");
  EXPECT_EQ(Format(b, 1.0, false, false), "1.0");
  EXPECT_STREQ(b.HostLabel(), "");

  b.SetFromNormalised(0.73);
  // A boolean keeps one decimal, so 0.73 lands on 0.7.
  EXPECT_DOUBLE_EQ(b.Value(), 0.7);
  EXPECT_EQ(Format(b, b.Value(), false, true), "off") << "0.7 truncates to 0";

  int32_t found = -5;
  // Text lookup is case-sensitive and leaves the output untouched when nothing matches.
  EXPECT_FALSE(b.FindValueForText("On", &found));
  EXPECT_EQ(found, -5);
  EXPECT_TRUE(b.FindValueForText("on", &found));
  EXPECT_EQ(found, 1);

  EXPECT_EQ(b.ValueTextCount(), 2);
  int32_t v = -1;
  EXPECT_STREQ(b.ValueTextAt(0, &v), "off");
  EXPECT_EQ(v, 0);
  // An index with no text gives an empty string, not null.
  EXPECT_STREQ(b.ValueTextFor(7), "");
}

TEST(PluginParam, SetFromNormalisedRoundsOnlyWholeSteps) {
  PluginParam whole;
  whole.DefineFloat("W", 0.0, -10.0, 10.0, 1.0, "", "", 1.0);
  whole.SetFromNormalised(0.625);  // maps to 2.5
  // -10 + 0.625 * 20 = 2.5 rounds to 3, and -2.5 rounds to -3: halves go away from zero.
  EXPECT_EQ(whole.Value(), 3.0);
  whole.SetFromNormalised(0.375);  // maps to -2.5
  EXPECT_EQ(whole.Value(), -3.0);

  PluginParam fine = Percent();
  fine.SetFromNormalised(0.12345);
  EXPECT_DOUBLE_EQ(fine.Value(), 12.345) << "a float with a fractional step is not quantised";
  fine.SetFromNormalised(1.5);
  EXPECT_EQ(fine.Value(), 100.0) << "clamped to max";
}

// Positions outside 0..1 are held to the range before the curve, and NaN changes nothing: through a curve
// of 2, -0.5 would otherwise give 25 %.
TEST(PluginParam, SetFromNormalisedHoldsPositionsToTheRange) {
  struct Case {
    double curve;
    double position;
    double expected;
  } cases[] = {
      {2.0, -0.5, 0.0},       {2.0, 1.5, 100.0}, {2.0, NAN, 40.0}, {2.0, -INFINITY, 0.0},
      {2.0, INFINITY, 100.0}, {1.0, -0.5, 0.0},  {1.0, NAN, 40.0}, {1.0, 0.25, 25.0},
  };
  for (const Case& c : cases) {
    // Each case starts at 40, so a NaN position, which changes nothing, is seen to leave 40.
    PluginParam p = Percent(0.1, c.curve);
    p.SetValue(40.0);
    p.SetFromNormalised(c.position);
    EXPECT_DOUBLE_EQ(p.Value(), c.expected) << c.curve << " " << c.position;
  }
}

TEST(PluginParam, CurveMapsBothWaysAndClamps) {
  PluginParam p = Percent(0.1, 2.0);
  // With curve 2, plain 25 is 0.25 of the range and its square root, 0.5, is the position; 0.5
  // squared maps back to 25.
  EXPECT_DOUBLE_EQ(p.ToNormalised(25.0), 0.5);
  p.SetFromNormalised(0.5);
  EXPECT_DOUBLE_EQ(p.Value(), 25.0);
  EXPECT_EQ(p.ToNormalised(-10.0), 0.0);
  EXPECT_EQ(p.ToNormalised(1000.0), 1.0);
  EXPECT_EQ(p.Clamp(250.0), 100.0);
  EXPECT_EQ(p.Clamp(-1.0), 0.0);
  // NaN clamps to the minimum, 0.
  EXPECT_EQ(p.Clamp(NAN), 0.0);
}

}  // namespace
