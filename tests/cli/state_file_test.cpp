/*
 * Tests the effect's state-file handling. WrapDocument puts a 4-byte little-endian length in front
 * of a JSON text, and ChunkDocument reverses this, accepting only a JSON object with nothing after
 * it. DescribeDocument lists the named numeric parameters of a parsed document. HoldsByteLayout
 * checks a raw count-plus-values layout against a parameter count. ReadStateFile reads a file from
 * disk and sorts it as a chunk, a bare document or fallback bytes.
 */
#include "host/cli/state_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "host/cli/cli_error.h"
#include "tests/cli/cli_test_support.h"

namespace orvo_cli {
namespace {

// This default document is 296 bytes long, which the wrapping test below depends on.
const std::string kDefaults =
    R"({"params":[{"name":"Level","value":70.0},{"name":"Attack","value":50.0},{"name":"Sustain","value":50.0},)"
    R"({"name":"Analog Saturation","value":1.0},{"name":"Analog Hiss","value":1.0},{"name":"Dry/Wet","value":100.0},)"
    R"({"name":"Bright Mod","value":0.0},{"name":"Bypass","value":0.0}],"version":"1.0.1"})";

// Copies the bytes unchanged, so chunk headers that include zero bytes survive the comparison.
std::string AsText(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST(StateFile, WrapsADocumentAsTheEffectStoresIt) {
  const std::vector<uint8_t> chunk = WrapDocument(kDefaults);
  ASSERT_EQ(chunk.size(), 300u);  // the default document is 296 bytes after its 4-byte count
  // 296 is 0x128, so the count's bytes appear low first as 0x28 0x01 0x00 0x00.
  EXPECT_EQ(AsText(chunk).substr(0, 4), std::string("\x28\x01\x00\x00", 4));
  const auto document = ChunkDocument(chunk);
  ASSERT_TRUE(document);
  EXPECT_EQ(DescribeDocument(*document),
            "Level 70.0, Attack 50.0, Sustain 50.0, Analog Saturation 1.0, Analog Hiss 1.0, Dry/Wet 100.0, "
            "Bright Mod 0.0, Bypass 0.0");
  // Entries without a number are passed over.
  EXPECT_EQ(
      DescribeDocument(nlohmann::json::parse(
          R"({"params":[{"name":"Level"},{"value":3},{"name":"Sustain","value":"x"},{"name":"Attack","value":2}]})")),
      "Attack 2.0");
}

TEST(StateFile, TellsDocumentsTheEffectReadsFromOnesItHandsToItsFallback) {
  const struct {
    std::string text;
    bool readable;
  } cases[] = {
      {kDefaults, true},
      {R"({"params":[{"name":"Level","value":25.0}]})", true},
      {R"({"version":"9.9"})", true},
      {R"({"params":null})", true},
      {R"({"params":[null,{"name":"level","value":1}]})", true},
      // Shapes the effect cannot use still parse: it skips what it cannot use instead of falling back.
      {R"({"params":{"name":"Level","value":25.0}})", true},
      {R"({"params":[1,2,3]})", true},
      {R"({"params":[{"name":"Level","value":"25"}]})", true},
      // Only an object is a document: an array, a number or a string is not, even when it parses.
      {R"([{"name":"Level","value":25.0}])", false},
      {"12345678", false},
      {R"("text")", false},
      {R"({"params":[]} x)", false},  // trailing characters
      {"{", false},
      {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Each text goes through WrapDocument first, so only the parsing decides the result.
    EXPECT_EQ(ChunkDocument(WrapDocument(c.text)).has_value(), c.readable);
  }
  // A count larger than the bytes that follow, and a text cut short by a zero byte.
  std::vector<uint8_t> longCount = WrapDocument(kDefaults);
  // The count becomes 297 while only 296 bytes follow, so the chunk is rejected.
  longCount[0] += 1;
  EXPECT_FALSE(ChunkDocument(longCount));
  std::string withZero = kDefaults;
  // With a zero byte at index 10 the document is rejected, even though the stored count still
  // covers the full text.
  withZero[10] = '\0';
  EXPECT_FALSE(ChunkDocument(WrapDocument(withZero)));
}

TEST(StateFile, HoldsByteLayoutOnlyForACountFromOneToTheParametersWithRoomForTheValues) {
  // Builds a little-endian count followed by valueBytes zero bytes; the values' content plays no
  // part in these cases.
  auto layout = [](uint32_t count, size_t valueBytes) {
    std::vector<uint8_t> chunk(4 + valueBytes, 0);
    for (int i = 0; i < 4; ++i) chunk[i] = static_cast<uint8_t>(count >> (8 * i));
    return chunk;
  };
  const struct {
    std::vector<uint8_t> chunk;
    bool expected;
  } cases[] = {
      {layout(8, 64), true},           {layout(1, 8), true},   {layout(3, 100), true},
      {layout(8, 63), false},          {layout(0, 64), false}, {layout(9, 72), false},
      {layout(0xFFFFFFFF, 64), false}, {{8, 0, 0}, false},     {{}, false},
  };
  // The second argument is the parameter count, and the cases need count times 8 value bytes: 8
  // needs 64, so 63 fails, extra bytes as in 3 with 100 pass, and a count of 0, 9, 0xFFFFFFFF or a
  // chunk shorter than 4 bytes fails.
  for (const auto& c : cases) EXPECT_EQ(HoldsByteLayout(c.chunk, 8), c.expected) << c.chunk.size();
}

TEST(StateFile, ReadsChunkDataBareDocumentsAndAnythingElseUnchanged) {
  ScratchDir dir;
  const std::string chunk = AsText(WrapDocument(kDefaults));
  // A count of 8 with 64 value bytes is a valid byte layout for eight parameters, yet
  // ReadStateFile still classes it as fallback.
  const std::string byteLayout = std::string("\x08\x00\x00\x00", 4) + std::string(64, '\x01');
  WriteText(dir / "chunk.state", chunk);
  // The surrounding whitespace is kept: the bare document is wrapped exactly as read.
  WriteText(dir / "doc.json", "\n  " + kDefaults + "\n");
  WriteText(dir / "bytes.state", byteLayout);
  WriteText(dir / "empty.state", "");

  StateFile state = ReadStateFile(dir / "chunk.state");
  EXPECT_EQ(state.form, StateForm::kChunk);
  EXPECT_EQ(AsText(state.chunk), chunk);

  state = ReadStateFile(dir / "doc.json");
  EXPECT_EQ(state.form, StateForm::kBareDocument);
  EXPECT_EQ(AsText(state.chunk), AsText(WrapDocument("\n  " + kDefaults + "\n")));

  for (const auto& [name, bytes] :
       {std::pair{"bytes.state", byteLayout}, std::pair{"empty.state", std::string()}}) {
    state = ReadStateFile(dir / name);
    // Fallback files keep their bytes unchanged, and an empty file counts as fallback rather than
    // as an error.
    EXPECT_EQ(state.form, StateForm::kFallback) << name;
    EXPECT_EQ(AsText(state.chunk), bytes) << name;
  }

  // An empty name points at the scratch directory itself, which cannot be read as a file, so it
  // fails like a missing one.
  for (const char* bad : {"missing.state", ""}) {
    ExpectCliError([&] { ReadStateFile(dir / bad); }, kExitProcessing, "cannot read state file");
  }
}

}  // namespace
}  // namespace orvo_cli
