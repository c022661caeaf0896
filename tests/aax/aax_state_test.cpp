// The state bridge: the effect's state as one host chunk.
#include <gtest/gtest.h>

#include <cstring>

#include "plugin/tarvik_orvo.h"
#include "tests/aax/aax_test_support.h"

namespace {

using aax_test::TestInstance;

const int32_t kOrvo = static_cast<int32_t>(AAX_FourCC("Orvo"));

std::vector<unsigned char> Record(uint32_t dataBytes, int32_t id) {
  std::vector<unsigned char> bytes(sizeof(AAX_ChunkHeader) + dataBytes);
  auto* header = reinterpret_cast<AAX_ChunkHeader*>(bytes.data());
  header->size = static_cast<int32_t>(dataBytes);
  header->id = id;
  return bytes;
}
AAX_ChunkHeader* Header(std::vector<unsigned char>& bytes) {
  return reinterpret_cast<AAX_ChunkHeader*>(bytes.data());
}

struct StateFixture : ::testing::Test {
  TarvikOrvo* orvo = static_cast<TarvikOrvo*>(CreateEffectInstance());
  TestInstance fx{orvo, 2};
};

TEST_F(StateFixture, MeasureAndFillAgreeAndForeignIdsAreRefused) {
  int32_t id = 0;
  EXPECT_EQ(fx.params.ChunkIdAt(0, &id), 0);
  EXPECT_EQ(id, kOrvo);
  EXPECT_EQ(fx.params.ChunkIdAt(1, &id), -20006);
  EXPECT_EQ(id, 0);

  uint32_t size = 0;
  ASSERT_EQ(fx.params.MeasureChunk(kOrvo, &size), 0);
  ASSERT_GT(size, 0u);
  std::vector<unsigned char> record = Record(size, kOrvo);
  Header(record)->size = -1;
  ASSERT_EQ(fx.params.FillChunk(kOrvo, Header(record)), 0);
  EXPECT_EQ(Header(record)->size, static_cast<int32_t>(size));

  // A record that states less room than the state needs is left as it was.
  std::vector<unsigned char> small = Record(size - 1, kOrvo);
  std::vector<unsigned char> untouched = small;
  EXPECT_EQ(fx.params.FillChunk(kOrvo, Header(small)), -20007);
  EXPECT_EQ(small, untouched);

  const int32_t foreign = static_cast<int32_t>(AAX_FourCC("Othr"));
  EXPECT_EQ(fx.params.MeasureChunk(foreign, &size), -20007);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(fx.params.FillChunk(foreign, Header(record)), -20007);
  EXPECT_EQ(fx.params.LoadChunk(foreign, Header(record)), -20007);
}

TEST_F(StateFixture, LoadRestoresAndAsksTheHostForEveryParameter) {
  fx.params.UpdatePosition("1", 0.5, 0);
  uint32_t size = 0;
  fx.params.MeasureChunk(kOrvo, &size);
  std::vector<unsigned char> saved = Record(size, kOrvo);
  fx.params.FillChunk(kOrvo, Header(saved));

  fx.params.UpdatePosition("1", 0.9, 0);
  fx.params.UpdatePosition("8", 1.0, 0);
  orvo_host::PostedValues requests;
  fx.automation.TakeSetValueRequests(requests);
  int32_t before = 0, after = 0;
  fx.params.ChangeCount(&before);
  ASSERT_EQ(fx.params.LoadChunk(kOrvo, Header(saved)), 0);
  fx.params.ChangeCount(&after);

  EXPECT_DOUBLE_EQ(orvo->ParamAt(0)->Value(), 25.0);
  EXPECT_EQ(orvo->ParamAt(7)->Value(), 0.0);
  fx.automation.TakeSetValueRequests(requests);
  ASSERT_EQ(requests.size(), 8u);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(requests[i].first, std::to_string(i + 1));
  // One change for the recall itself, plus one per confirmed update from the host.
  EXPECT_EQ(after - before, 8 + 1);
  double position = 0.0;
  fx.params.Position("1", &position);
  EXPECT_DOUBLE_EQ(position, 0.5);

  // A chunk that does not restore is not reported; the values are pushed all the same.
  std::vector<unsigned char> junk = Record(3, kOrvo);
  EXPECT_EQ(fx.params.LoadChunk(kOrvo, Header(junk)), 0);
}

TEST_F(StateFixture, CompareReadsNoFurtherThanTheRecord) {
  bool equal = false;
  std::vector<unsigned char> foreign = Record(0, 1234);
  EXPECT_EQ(fx.params.CompareChunk(Header(foreign), &equal), 0);
  EXPECT_TRUE(equal);

  // Exactly sized records: a short one is not equal, and sanitizers see any read past it.
  for (uint32_t bytes : {0u, 8u, 63u}) {
    std::vector<unsigned char> shortRecord = Record(bytes, kOrvo);
    equal = true;
    EXPECT_EQ(fx.params.CompareChunk(Header(shortRecord), &equal), 0);
    EXPECT_FALSE(equal) << bytes;
  }

  uint32_t size = 0;
  fx.params.MeasureChunk(kOrvo, &size);
  std::vector<unsigned char> filled = Record(size, kOrvo);
  fx.params.FillChunk(kOrvo, Header(filled));
  fx.params.CompareChunk(Header(filled), &equal);
  EXPECT_FALSE(equal);  // the data is a document, not raw values

  std::vector<unsigned char> values = Record(8 * 8, kOrvo);
  for (int i = 0; i < 8; ++i) {
    const double v = orvo->ParamAt(i)->Value();
    std::memcpy(AAX_ChunkData(Header(values)) + 8 * i, &v, sizeof v);
  }
  fx.params.CompareChunk(Header(values), &equal);
  EXPECT_TRUE(equal);
}

}  // namespace
