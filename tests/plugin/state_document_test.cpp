/*
 * Checks how the effect saves its parameters as a JSON document inside a state chunk, a 4-byte
 * count followed by the text, and how it restores them. The lenient reading applies entries by
 * parameter name, clamps each value to its range and notifies all eight parameters. The strict
 * reading refuses any damaged part instead. A text that is not a JSON object is tried as the older
 * layout of a count and eight doubles, and when that also fails, every value stays and the restore
 * reports -1.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "tests/plugin/test_orvo.h"

namespace {

const std::string kDefaultDocument =
    R"({"params":[{"name":"Level","value":70.0},{"name":"Attack","value":50.0},)"
    R"({"name":"Sustain","value":50.0},{"name":"Analog Saturation","value":1.0},)"
    R"({"name":"Analog Hiss","value":1.0},{"name":"Dry/Wet","value":100.0},)"
    R"({"name":"Bright Mod","value":0.0},{"name":"Bypass","value":0.0}],"version":"1.0.1"})";

// Returns the chunk's bytes from offset from to its end as text; offset 4 skips the count in front
// of the document.
std::string ChunkText(const StateChunk& chunk, int32_t from) {
  return std::string(reinterpret_cast<const char*>(chunk.Bytes()) + from,
                     static_cast<size_t>(chunk.Length() - from));
}

// Counts restore notifications per parameter, to show that every parameter is notified.
class CountingOrvo : public TestOrvo {
 public:
  // The effect's own handling runs first so the engine still receives each change; only changes
  // whose source is a restore are counted.
  void ParameterChanged(int32_t index, int32_t source) override {
    TarvikOrvo::ParameterChanged(index, source);
    if (source == kChangeFromRestore) ++restored;
  }
  int restored = 0;
};

class StateDocument : public ::testing::Test {
 protected:
  // Reads the eight values in index order, the same order as defaults and the document's entries.
  std::vector<double> Values() {
    std::vector<double> v;
    for (int i = 0; i < 8; ++i) v.push_back(plug.ParamAt(i)->Value());
    return v;
  }
  // The expected return of 4 plus the text length shows that the string goes in after a 4-byte
  // count, as serialising writes it.
  int32_t Restore(const std::string& text) {
    StateChunk chunk;
    chunk.AppendString(text);
    return plug.RestoreState(chunk, 0);
  }

  CountingOrvo plug;
  // The constructor's values for Level, Attack, Sustain, Analog Saturation, Analog Hiss, Dry/Wet,
  // Bright Mod and Bypass.
  const std::vector<double> defaults = {70, 50, 50, 1, 1, 100, 0, 0};
};

TEST_F(StateDocument, DefaultsSerialiseToTheDocumentAndTheOnePresetHoldsIt) {
  StateChunk chunk;
  EXPECT_TRUE(plug.SerializeState(chunk));
  // The count equals the text's length, 4 + 296 = 300, so nothing follows the closing brace.
  ASSERT_EQ(chunk.Length(), 300);
  int32_t count = 0;
  chunk.ReadInt32(0, &count);
  EXPECT_EQ(count, 296);
  EXPECT_EQ(ChunkText(chunk, 4), kDefaultDocument);

  const PresetSlot* preset = plug.PresetAt(0);
  ASSERT_NE(preset, nullptr);
  EXPECT_TRUE(preset->initialised);
  EXPECT_STREQ(preset->name, "-");
  EXPECT_EQ(ChunkText(preset->state, 4), kDefaultDocument);
}

TEST_F(StateDocument, AppendsAfterExistingBytesAndRestoresFromThatStart) {
  StateChunk chunk;
  // Bytes placed first show that serialising appends, and that a restore must then start at offset
  // 4.
  chunk.AppendBytes("head", 4);
  plug.ParamAt(kLevel)->SetValue(12.5);
  plug.ParamAt(kBypass)->SetValue(1.0);
  plug.SerializeState(chunk);
  EXPECT_EQ(chunk.Length(), 4 + 4 + 296);

  TestOrvo other;
  // A restore returns the offset just past what it read, here the whole length of 304.
  EXPECT_EQ(other.RestoreState(chunk, 4), chunk.Length());
  EXPECT_EQ(other.ParamAt(kLevel)->Value(), 12.5);
  EXPECT_EQ(other.ParamAt(kBypass)->Value(), 1.0);
  EXPECT_TRUE(other.engine.bypass) << "a restore notifies the engine";
  // The engine level is the square root of Level's share of its range: 12.5 of 100 gives
  // sqrt(0.125).
  EXPECT_DOUBLE_EQ(other.engine.level, std::sqrt(0.125));
}

TEST_F(StateDocument, RestoreAppliesWellFormedEntriesByName) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<double> values;
  } cases[] = {
      {"one entry",
       R"({"params":[{"name":"Level","value":25.0}],"version":"1.0.1"})",
       {25, 50, 50, 1, 1, 100, 0, 0}},
      {"other version",
       R"({"params":[{"name":"Level","value":25.0}],"version":"9.9"})",
       {25, 50, 50, 1, 1, 100, 0, 0}},
      {"no version", R"({"params":[{"name":"Sustain","value":10}]})", {70, 50, 10, 1, 1, 100, 0, 0}},
      {"case-sensitive names", R"({"params":[{"name":"level","value":25.0}]})", defaults},
      {"later duplicate wins",
       R"({"params":[{"name":"Attack","value":1},{"name":"Attack","value":2}]})",
       {70, 2, 50, 1, 1, 100, 0, 0}},
      {"no params", R"({"version":"1.0.1"})", defaults},
      {"null params", R"({"params":null})", defaults},
      // Shapes that parse but are wrong apply what is well formed instead of reading the text as bytes.
      {"params an object", R"({"params":{"name":"Level","value":25.0}})", defaults},
      {"entries numbers", R"({"params":[1,2,3]})", defaults},
      {"malformed entries skipped",
       R"({"params":[null,7,{"name":"Level","value":"25"},{"name":"Level"},{"name":3,"value":4},)"
       R"({"value":9},{"name":"Attack","value":25}]})",
       {70, 25, 50, 1, 1, 100, 0, 0}},
      {"values clamped to the range",
       R"({"params":[{"name":"Level","value":250},{"name":"Bypass","value":-3},{"name":"Sustain","value":-1e308}]})",
       {100, 50, 0, 1, 1, 100, 0, 0}},
      {"white space around the document",
       "  {\"params\":[{\"name\":\"Dry/Wet\",\"value\":40}]}\n",
       {70, 50, 50, 1, 1, 40, 0, 0}},
  };
  // In the clamping case, Level 250 becomes 100, and Bypass -3 and Sustain -1e308 become 0; in the
  // duplicate case, Attack keeps the later 2.
  for (const Case& c : cases) {
    plug.NotifyAllParametersChanged(kChangeFromHost);
    // Every case starts from the defaults, so its expected values show only what its document
    // changed.
    for (int i = 0; i < 8; ++i) plug.ParamAt(i)->SetValue(defaults[static_cast<size_t>(i)]);
    plug.restored = 0;
    EXPECT_EQ(Restore(c.text), 4 + static_cast<int32_t>(c.text.size())) << c.what;
    EXPECT_EQ(Values(), c.values) << c.what;
    // All eight parameters are notified even when the document sets none or has the wrong shape.
    EXPECT_EQ(plug.restored, 8) << c.what;
  }
  Restore(R"({"params":[{"name":"Level","value":25.0}]})");
  // Level 25 is a quarter of its range, so the engine receives sqrt(0.25) = 0.5.
  EXPECT_DOUBLE_EQ(plug.engine.level, 0.5);
}

// The strict reading takes a document whole or not at all: every shape the lenient reading skips or
// passes over refuses the whole document, while a sound one restores as the lenient reading does.
TEST_F(StateDocument, TheStrictReadingRefusesAnyDamagedPart) {
  // In order: no params, params as an object, a number entry, a string value, a missing name, a
  // value beyond the double range, and an array in place of the object.
  const char* damaged[] = {
      R"({"version":"1.0.1"})",
      R"({"params":{"name":"Level","value":25.0}})",
      R"({"params":[{"name":"Level","value":25.0},7]})",
      R"({"params":[{"name":"Level","value":25.0},{"name":"Attack","value":"25"}]})",
      R"({"params":[{"name":"Level","value":25.0},{"value":9}]})",
      R"({"params":[{"name":"Level","value":25.0},{"name":"Attack","value":1e999}]})",
      R"([{"name":"Level","value":25.0}])",
  };
  for (const char* text : damaged) {
    plug.restored = 0;
    EXPECT_FALSE(plug.RestoreDocument(text, TarvikOrvo::DocumentCheck::kStrict)) << text;
    // A refusal changes no value and notifies nothing.
    EXPECT_EQ(Values(), defaults) << text;
    EXPECT_EQ(plug.restored, 0) << text;
  }
  // The unknown name is passed over and 250 is clamped to Sustain's maximum of 100, which is not
  // damage.
  const std::string sound = R"({"params":[{"name":"Tone","value":3},{"name":"Sustain","value":250}]})";
  EXPECT_TRUE(plug.RestoreDocument(sound, TarvikOrvo::DocumentCheck::kStrict));
  EXPECT_EQ(Values(), std::vector<double>({70, 50, 100, 1, 1, 100, 0, 0}));
  EXPECT_EQ(plug.restored, 8);
}

// A damaged document, or a text that is no JSON object, is read as the byte layout only when the bytes can
// be that layout; otherwise every value stays and the restore reports -1.
TEST_F(StateDocument, DamagedStateKeepsEveryValueAndReportsFailure) {
  StateChunk saved;
  plug.ParamAt(kLevel)->SetValue(12.5);
  plug.SerializeState(saved);
  // The saved chunk with its count, as a byte string that the cases cut or alter.
  const std::string whole(reinterpret_cast<const char*>(saved.Bytes()), static_cast<size_t>(saved.Length()));
  std::string lastByteChanged = whole;
  // This replaces the closing brace, so the text no longer parses as a JSON object.
  lastByteChanged.back() = 'x';
  std::string countChanged = whole;
  countChanged[0] = 1;  // the count now reads 257: the text stops short of its closing brace

  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"cut to 200 bytes", whole.substr(0, 200)},
      {"last byte changed", lastByteChanged},
      {"count changed", countChanged},
      {"a number", std::string("\x01\0\0\0"
                               "5",
                               5)},
      {"a string", std::string("\x04\0\0\0"
                               "\"ab\"",
                               8)},
      {"an array", std::string("\x02\0\0\0"
                               "[]",
                               6)},
      {"only a count", std::string("\x08\0\0\0", 4)},
  };
  // Level was 12.5 when saved, so every failed restore must leave exactly these values.
  const std::vector<double> before = {12.5, 50, 50, 1, 1, 100, 0, 0};
  for (const Case& c : cases) {
    StateChunk chunk;
    chunk.AppendBytes(c.bytes.data(), static_cast<int32_t>(c.bytes.size()));
    EXPECT_EQ(plug.RestoreState(chunk, 0), -1) << c.what;
    EXPECT_EQ(Values(), before) << c.what;
    // Bypass staying off in the engine shows that no layout values reached it.
    EXPECT_FALSE(plug.engine.bypass) << c.what;
  }
}

// An older byte-layout chunk whose first value's bytes read as a JSON number ("12345678") is that layout,
// not a document that sets nothing.
TEST_F(StateDocument, AByteLayoutWhoseFirstBytesReadAsANumberIsRestored) {
  double first = 0.0;
  // The eight characters copied into the double make its bytes read as a JSON number, so only the
  // layout check can tell the chunk apart.
  std::memcpy(&first, "12345678", 8);
  StateChunk bytes;
  bytes.AppendInt32(8);
  for (double v : {first, 20.0, 30.0, 0.0, 1.0, 60.0, 1.0, 1.0}) bytes.AppendDouble(v);
  // 68 is the 4-byte count plus eight 8-byte doubles.
  EXPECT_EQ(plug.RestoreState(bytes, 0), 68);
  EXPECT_EQ(Values(), (std::vector<double>{first, 20, 30, 0, 1, 60, 1, 1}));
}

TEST_F(StateDocument, TextsThatDoNotParseFallBackToTheByteLayout) {
  // The older layout: count 8 and eight doubles.
  StateChunk bytes;
  bytes.AppendInt32(8);
  for (double v : {10.0, 20.0, 30.0, 0.0, 1.0, 60.0, 1.0, 1.0}) bytes.AppendDouble(v);
  EXPECT_EQ(plug.RestoreState(bytes, 0), 68);
  EXPECT_EQ(Values(), (std::vector<double>{10, 20, 30, 0, 1, 60, 1, 1}));
  EXPECT_EQ(plug.restored, 8);
  // Bypass was 1.0 in the layout, and the restore passed it on to the engine.
  EXPECT_TRUE(plug.engine.bypass);

  struct Case {
    const char* what;
    int32_t start;
    std::vector<int32_t> words;
    int32_t expected;
  } cases[] = {
      {"negative start", -1, {4, 0x7b7d}, -1},
      {"most negative start", INT32_MIN, {4, 0x7b7d}, -1},
      {"start past the end", INT32_MAX, {4, 0x7b7d}, -1},
      {"length overruns the chunk", 0, {1000, 0x7b7d}, -1},
      {"negative length", 0, {-5, 0x7b7d}, -1},
  };
  // Each must report -1: a start below zero or past the end, a count larger than the bytes that
  // follow, or a negative count.
  for (const Case& c : cases) {
    StateChunk chunk;
    for (int32_t w : c.words) chunk.AppendInt32(w);
    EXPECT_EQ(plug.RestoreState(chunk, c.start), c.expected) << c.what;
  }

  // Trailing characters make the text unreadable as a document, so its bytes are read as the layout.
  plug.restored = 0;
  const std::string trailing = R"({"params":[]}x)";
  EXPECT_EQ(Restore(trailing), -1);
  // The test expects all eight notifications even though this restore reports -1.
  EXPECT_EQ(plug.restored, 8);
}

}  // namespace
