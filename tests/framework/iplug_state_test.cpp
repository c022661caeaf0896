/*
 * Checks how the plug-in base turns its parameters into a state chunk and back, fills presets with
 * the current state, and compares stored values with the live ones. Each test starts from eight
 * 0..100 parameters set by SetUp. It calls the base through TestPlug and reads back the values,
 * the byte layout and the hook calls that TestPlug records. The layout is an int32 count followed
 * by one double per parameter. UnserializeParams is expected to notify every parameter with source
 * 2 whether or not it read anything, and to change no value when the bytes cannot be the layout.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "tests/framework/test_plug.h"

namespace {

// Eight 0..100 parameters holding 10, 20, ... 80.
class IPlugState : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < 8; ++i) {
      // Defaults of 10 * (i + 1) give 10, 20 .. 80 for parameters 0..7, so any value a restore
      // leaves untouched is easy to recognise.
      plug.ParamAt(i)->DefineFloat(("P" + std::to_string(i)).c_str(), 10.0 * (i + 1), 0, 100, 0.1, "", "", 1);
    }
  }
  std::vector<double> Values() {
    std::vector<double> v;
    for (int i = 0; i < 8; ++i) v.push_back(plug.ParamAt(i)->Value());
    return v;
  }
  std::vector<std::string> RestoreNotifications() {
    std::vector<std::string> expected;
    // Restoring reports each of the eight parameters through ParameterChanged with source 2, which
    // Record prints with six decimals.
    for (int i = 0; i < 8; ++i) expected.push_back("changed:" + std::to_string(i) + ":2.000000");
    return expected;
  }

  TestPlug plug;
};

TEST_F(IPlugState, SerializeParamsWritesCountThenPlainValues) {
  StateChunk chunk;
  EXPECT_TRUE(plug.SerializeParams(chunk));
  // 68 bytes are a 4-byte count and eight 8-byte doubles.
  ASSERT_EQ(chunk.Length(), 68);
  int32_t count = 0;
  EXPECT_EQ(chunk.ReadInt32(0, &count), 4);
  EXPECT_EQ(count, 8);
  double v = 0;
  // Offset 4 + 8 * 4 = 36 is the fifth double, parameter 4, whose value is 50.
  chunk.ReadDouble(4 + 8 * 4, &v);
  EXPECT_EQ(v, 50.0) << "plain, not normalised";

  // Round trip through a chunk that already holds bytes.
  StateChunk prefixed;
  prefixed.AppendInt32(-1);
  plug.SerializeState(prefixed);
  plug.ParamAt(3)->SetValue(0.0);
  // The -1 prefix puts the state at position 4, so the returned end is 4 + 68 = 72, and parameter
  // 3 is back to 40.
  EXPECT_EQ(plug.RestoreState(prefixed, 4), 72);
  EXPECT_EQ(plug.ParamAt(3)->Value(), 40.0);
}

TEST_F(IPlugState, UnserializeParamsReadsWhatTheChunkHolds) {
  struct Case {
    const char* what;
    int32_t storedCount;
    std::vector<double> stored;
    int32_t start;
    int32_t expected;
    std::vector<double> values;
  } cases[] = {
      {"empty chunk", INT32_MIN, {}, 0, -1, {10, 20, 30, 40, 50, 60, 70, 80}},
      {"three values", 3, {1, 2, 3}, 0, 28, {1, 2, 3, 40, 50, 60, 70, 80}},
      {"all eight values", 8, {1, 2, 3, 4, 5, 6, 7, 8}, 0, 68, {1, 2, 3, 4, 5, 6, 7, 8}},
      {"out-of-range values are clamped", 2, {250, -3}, 0, 20, {100, 0, 30, 40, 50, 60, 70, 80}},
      {"not a number reads as the minimum", 1, {std::nan("")}, 0, 12, {0, 20, 30, 40, 50, 60, 70, 80}},
      // Bytes that cannot be the layout are damaged: every value stays and the result is -1.
      {"count 8, five values", 8, {1, 2, 3, 4, 5}, 0, -1, {10, 20, 30, 40, 50, 60, 70, 80}},
      {"count above the parameters",
       12,
       {1, 2, 3, 4, 5, 6, 7, 8, 9},
       0,
       -1,
       {10, 20, 30, 40, 50, 60, 70, 80}},
      {"count 0", 0, {1, 2}, 0, -1, {10, 20, 30, 40, 50, 60, 70, 80}},
      {"negative count", -4, {1, 2}, 0, -1, {10, 20, 30, 40, 50, 60, 70, 80}},
      {"negative start", 2, {1, 2}, -1, -1, {10, 20, 30, 40, 50, 60, 70, 80}},
      {"start at the int32 limit", 2, {1, 2}, INT32_MAX, -1, {10, 20, 30, 40, 50, 60, 70, 80}},
      {"most negative start", 2, {1, 2}, INT32_MIN, -1, {10, 20, 30, 40, 50, 60, 70, 80}},
      {"largest count", INT32_MAX, {1}, 0, -1, {10, 20, 30, 40, 50, 60, 70, 80}},
  };
  for (const Case& c : cases) {
    // SetUp runs again to restore 10..80 between cases, since a case that reads values changes
    // them.
    SetUp();
    plug.calls.clear();
    StateChunk chunk;
    // INT32_MIN marks the case with no count at all, which leaves the chunk empty.
    if (c.storedCount != INT32_MIN) chunk.AppendInt32(c.storedCount);
    for (double v : c.stored) chunk.AppendDouble(v);
    // The result is the position after the last value read, for example 4 + 3 * 8 = 28 for three
    // values, or -1.
    EXPECT_EQ(plug.UnserializeParams(chunk, c.start), c.expected) << c.what;
    EXPECT_EQ(Values(), c.values) << c.what;
    EXPECT_EQ(plug.calls, RestoreNotifications()) << c.what;
  }
  // Record sets this to false if another thread could take the lock during a hook, so it stays
  // true only if every notification above ran with the lock held.
  EXPECT_TRUE(plug.lockHeldInHooks);
}

TEST_F(IPlugState, CapturePresetsFillsFreeSlotsWithTheCurrentState) {
  // Eight parameters and two preset slots: the first call below fills one slot and the second call
  // fills the other.
  TestPlug two("1-1", 8, 2);
  two.CapturePresets("-", 1);
  ASSERT_TRUE(two.PresetAt(0)->initialised);
  EXPECT_STREQ(two.PresetAt(0)->name, "-");
  EXPECT_EQ(two.PresetAt(0)->state.Length(), 68);
  EXPECT_FALSE(two.PresetAt(1)->initialised);
  // An untouched slot keeps the name "empty", while capturing with a null name gives "Empty".
  EXPECT_STREQ(two.PresetAt(1)->name, "empty");

  two.CapturePresets(nullptr, 3);  // one free slot left; the rest find none
  EXPECT_STREQ(two.PresetAt(1)->name, "Empty");
  EXPECT_EQ(two.PresetAt(1)->state.Length(), 68);
  // Index 2 is past the two slots and gives null.
  EXPECT_EQ(two.PresetAt(2), nullptr);
}

TEST_F(IPlugState, ValuesMatchComparesInSinglePrecision) {
  std::vector<double> values = {0, 10, 20, 30, 40, 50, 60, 70, 80};
  EXPECT_TRUE(plug.ValuesMatch(values.data(), 1));
  values[8] = 80.0000001;  // equal once in single precision
  EXPECT_TRUE(plug.ValuesMatch(values.data(), 1));
  values[8] = 80.01;
  EXPECT_FALSE(plug.ValuesMatch(values.data(), 1));
  EXPECT_FALSE(plug.ValuesMatch(values.data(), 0));

  // The single-precision difference is measured against the tolerance 1e-5 itself: the float nearest to it
  // lies just below it and still matches, the next float up does not.
  values[8] = 80.0;
  plug.ParamAt(0)->SetValue(0.0);
  // values[1] is compared with parameter 0, now 0, so this tries a difference of exactly the float
  // nearest 1e-5.
  values[1] = 1e-5f;
  EXPECT_TRUE(plug.ValuesMatch(values.data(), 1));
  values[1] = std::nextafter(1e-5f, 1.0f);
  EXPECT_FALSE(plug.ValuesMatch(values.data(), 1));
}

}  // namespace
