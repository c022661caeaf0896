// Tapers and display delegates of the host parameters.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "aax/aax_display.h"
#include "aax/aax_taper.h"

namespace {

// A negative limit selects the unlimited ValueToString; any other limit, 0 included, selects the
// limited one.
std::string Shown(const AAX_IDisplayDelegate<double>& d, double v, int32_t limit = -1) {
  AAX_CString text;
  if (limit < 0)
    d.ValueToString(v, &text);
  else
    d.ValueToString(v, limit, &text);
  return text.Str();
}

TEST(NumberDisplay, FormatsTwoDecimalsAndCutsToTheLimit) {
  const AAX_CNumberDisplayDelegate<double> number;
  const AAX_CUnitDisplayDelegateDecorator<double> decibels(number, "dB");
  struct Case {
    const AAX_IDisplayDelegate<double>& display;
    double value;
    int32_t limit;
    const char* expected;
  };
  // The unit is appended only when the whole text fits. 12.50dB has 7 characters, so a limit of 7
  // keeps it, while 6 or 5 leave 12.50. At limit 4, 123.45 gives 123, without the point.
  const Case cases[] = {
      {number, 3.0, -1, "3.00"},     {number, -0.5, -1, "-0.50"},    {number, 123.45, 4, "123"},
      {number, 123.45, 3, "123"},    {number, 123.45, 0, ""},        {decibels, 12.5, -1, "12.50dB"},
      {decibels, 12.5, 5, "12.50"},  {decibels, 12.5, 7, "12.50dB"}, {decibels, 12.5, 6, "12.50"},
      {decibels, 1.0, 20, "1.00dB"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Shown(c.display, c.value, c.limit), c.expected) << c.value << " " << c.limit;
  // A negative limit counts as 0 in the limited form.
  AAX_CString text;
  number.ValueToString(5.0, -3, &text);
  EXPECT_EQ(text.Str(), "");
}

// Parsing skips leading spaces and stops at the first character that cannot continue the number,
// so a unit or any trailing word is ignored.
TEST(NumberDisplay, ParsesLikeAStreamWithOrWithoutTheUnit) {
  const AAX_CUnitDisplayDelegateDecorator<double> percent(AAX_CNumberDisplayDelegate<double>(), "%");
  const AAX_CUnitDisplayDelegateDecorator<int32_t> steps(AAX_CNumberDisplayDelegate<int32_t>(), "st");
  double v = -1.0;
  EXPECT_TRUE(percent.StringToValue(AAX_CString("25.00%"), &v));
  EXPECT_EQ(v, 25.0);
  EXPECT_TRUE(percent.StringToValue(AAX_CString("  25"), &v));
  EXPECT_EQ(v, 25.0);
  EXPECT_TRUE(percent.StringToValue(AAX_CString("7 apples"), &v));
  EXPECT_EQ(v, 7.0);
  EXPECT_FALSE(percent.StringToValue(AAX_CString("%"), &v));
  // Text with no number at all fails, and the failed parse leaves 0 in the output.
  EXPECT_FALSE(percent.StringToValue(AAX_CString("abc"), &v));
  EXPECT_EQ(v, 0.0);
  int32_t i = -1;
  // -3.9 becomes -3, because the int32 form truncates toward zero.
  EXPECT_TRUE(steps.StringToValue(AAX_CString("-3.9st"), &i));
  EXPECT_EQ(i, -3);
  EXPECT_FALSE(steps.StringToValue(AAX_CString("1e300"), &i));  // no int32 holds it
}

// Lookup in both directions takes the first matching pair: value 1 shows as on, not again, and off
// parses to 0, not 2.
TEST(StringDisplay, MapsBothWaysAndKeepsTheFirstOfRepeats) {
  const AAX_CStringDisplayDelegate d({{0, "off"}, {1, "on"}, {1, "again"}, {2, "off"}});
  AAX_CString text;
  EXPECT_TRUE(d.ValueToString(1, 3, &text));
  EXPECT_EQ(text.Str(), "on");
  // An unknown value fails and writes the fixed text String Not Found.
  EXPECT_FALSE(d.ValueToString(7, &text));
  EXPECT_EQ(text.Str(), "String Not Found");
  int32_t v = -1;
  EXPECT_TRUE(d.StringToValue(AAX_CString("off"), &v));
  EXPECT_EQ(v, 0);
  // Text matching is case-sensitive, so On fails.
  EXPECT_FALSE(d.StringToValue(AAX_CString("On"), &v));
  EXPECT_EQ(v, 0);
}

// false shows the first text and true the second; parsing accepts exactly these two texts.
TEST(BinaryDisplay, AcceptsOnlyItsTwoTexts) {
  const AAX_CBinaryDisplayDelegate d("bypass", "on");
  AAX_CString text;
  d.ValueToString(false, 2, &text);
  EXPECT_EQ(text.Str(), "bypass");
  bool v = true;
  EXPECT_TRUE(d.StringToValue(AAX_CString("on"), &v));
  EXPECT_TRUE(v);
  EXPECT_TRUE(d.StringToValue(AAX_CString("bypass"), &v));
  EXPECT_FALSE(v);
  EXPECT_FALSE(d.StringToValue(AAX_CString("off"), &v));
}

TEST(Tapers, MapPositionsAndValues) {
  const AAX_CIPlugTaperDelegate curve(0.0, 100.0, 2.0);
  // With exponent 2, the middle position 0.5 maps to 25 and back again. Values and positions
  // beyond the ends are clamped to them.
  EXPECT_DOUBLE_EQ(curve.NormalisedToValue(0.5), 25.0);
  EXPECT_DOUBLE_EQ(curve.ValueToNormalised(25.0), 0.5);
  EXPECT_EQ(curve.ValueToNormalised(-10.0), 0.0);
  EXPECT_EQ(curve.ValueToNormalised(500.0), 1.0);
  EXPECT_EQ(curve.NormalisedToValue(1.5), 100.0);

  const AAX_CLinearTaperDelegate linear(0, 1);
  EXPECT_EQ(linear.NormalisedToValue(0.7), 0);  // truncation toward zero
  EXPECT_EQ(linear.NormalisedToValue(1.0), 1);
  EXPECT_EQ(linear.ValueToNormalised(1), 1.0);
  EXPECT_EQ(linear.ValueToNormalised(5), 1.0);
  const AAX_CLinearTaperDelegate wide(-10, 10);
  // 0.26 of the span of 20 is 5.2, so -10 + 5.2 = -4.8, which truncates toward zero to -4.
  EXPECT_EQ(wide.NormalisedToValue(0.26), -4);
  // NaN gives the minimum and a huge position gives the maximum.
  EXPECT_EQ(wide.NormalisedToValue(std::numeric_limits<double>::quiet_NaN()), -10);
  EXPECT_EQ(wide.NormalisedToValue(1e300), 10);

  const AAX_CBinaryTaperDelegate binary;
  EXPECT_FALSE(binary.NormalisedToValue(0.0));
  // Any position above 0 counts as true.
  EXPECT_TRUE(binary.NormalisedToValue(1e-9));
  EXPECT_EQ(binary.ValueToNormalised(true), 1.0);
}

}  // namespace
