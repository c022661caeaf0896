/*
 * Checks StateChunk, a growable byte buffer that appends int32, double and length-prefixed string
 * values in little-endian order and reads them back from a given position. Every append and read
 * returns the position just past what it touched, or -1 for a read that does not fit. A caller
 * therefore chains reads by passing each result to the next. Capacity grows in whole pages less a
 * header and shrinks only when asked.
 */
#include "framework/state_chunk.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

namespace {

TEST(StateChunk, AppendsLittleEndianAndReadsBackByPosition) {
  StateChunk chunk;
  // There is no storage before the first append.
  EXPECT_EQ(chunk.Bytes(), nullptr);
  EXPECT_EQ(chunk.AppendInt32(0x01020304), 4);
  EXPECT_EQ(chunk.AppendDouble(-2.5), 12);
  // The string is stored as a 4-byte length and its 3 bytes with no terminator: 12 + 4 + 3 = 19.
  EXPECT_EQ(chunk.AppendString("abc"), 19);
  const uint8_t* b = chunk.Bytes();
  EXPECT_EQ(b[0], 0x04);
  EXPECT_EQ(b[3], 0x01);
  EXPECT_EQ(b[11], 0xC0) << "sign and exponent byte of -2.5 comes last";

  int32_t i = 0;
  double d = 0;
  std::string s;
  EXPECT_EQ(chunk.ReadInt32(0, &i), 4);
  EXPECT_EQ(i, 0x01020304);
  EXPECT_EQ(chunk.ReadDouble(4, &d), 12);
  EXPECT_EQ(d, -2.5);
  EXPECT_EQ(chunk.ReadString(12, &s), 19);
  EXPECT_EQ(s, "abc");
}

TEST(StateChunk, ReadsThatDoNotFitFailAndLeaveTheOutput) {
  StateChunk chunk;
  chunk.AppendInt32(7);
  chunk.AppendInt32(8);
  // The chunk holds 8 bytes: position 5 leaves only 3 for an int32, position 8 leaves none, and
  // INT32_MAX - 3 plus 4 would pass the int32 range.
  for (int32_t position : {-1, 5, 8, INT32_MAX, INT32_MIN, INT32_MAX - 3}) {
    int32_t i = 42;
    double d = 4.2;
    EXPECT_EQ(chunk.ReadInt32(position, &i), -1) << position;
    EXPECT_EQ(i, 42);
    EXPECT_EQ(chunk.ReadDouble(position, &d), -1) << position;
    EXPECT_EQ(d, 4.2);
  }
  double d = 0;
  // A read that ends exactly at the length succeeds.
  EXPECT_EQ(chunk.ReadDouble(0, &d), 8);
}

TEST(StateChunk, ReadStringHandlesEveryStoredLength) {
  struct Case {
    const char* what;
    int32_t length;
    std::string bytes;
    int32_t position;
    int32_t expected;
    std::string text;
  } cases[] = {
      {"five letters", 5, "hello", 0, 9, "hello"},
      {"zero length", 0, "", 0, 4, ""},
      {"cut at the first zero byte", 5, std::string("ab\0cd", 5), 0, 9, "ab"},
      {"length overruns the chunk", 50, "abc", 0, 54, ""},
      {"negative length", -3, "abc", 0, -1, ""},
      {"most negative length", INT32_MIN, "abc", 0, -1, ""},
      {"largest length", INT32_MAX, "abc", 0, -1, ""},
      {"negative position", 3, "abc", -4, -1, ""},
      {"position past the end", 3, "abc", 6, -1, ""},
  };
  for (const Case& c : cases) {
    StateChunk chunk;
    chunk.AppendInt32(c.length);
    chunk.AppendBytes(c.bytes.data(), static_cast<int32_t>(c.bytes.size()));
    std::string text = "stale";
    // Unlike the number reads, ReadString empties the output in every case here, even when it
    // returns -1. A length that overruns the chunk still returns 4 + 50 = 54 with no text.
    EXPECT_EQ(chunk.ReadString(c.position, &text), c.expected) << c.what;
    EXPECT_EQ(text, c.text) << c.what;
  }
  // A stored length near the int32 limit at a later position must not wrap the result.
  StateChunk chunk;
  chunk.AppendInt32(0);
  chunk.AppendInt32(INT32_MAX - 6);
  std::string text;
  // 4 + 4 + (INT32_MAX - 6) would end past INT32_MAX, so the read fails instead.
  EXPECT_EQ(chunk.ReadString(4, &text), -1);
}

TEST(StateChunk, GrowsInLargeStepsAndShrinksOnlyWhenAllowed) {
  StateChunk chunk;
  chunk.AppendBytes("x", 1);
  EXPECT_EQ(chunk.Capacity(), 4000) << "one page less the allocator's header";
  chunk.SetLength(4000, false);
  EXPECT_EQ(chunk.Capacity(), 4000);
  chunk.SetLength(4001, false);
  EXPECT_EQ(chunk.Capacity(), 8096) << "(4001 + 96 + 4096) rounded down to pages, less 96";
  chunk.SetLength(100000, false);
  EXPECT_EQ(chunk.Capacity(), 147360);
  EXPECT_EQ(chunk.Bytes()[0], 'x') << "growth keeps the bytes";

  chunk.SetLength(10, false);
  EXPECT_EQ(chunk.Capacity(), 147360) << "no shrink unless allowed";
  chunk.SetLength(5, true);
  // With shrinking allowed, 5 bytes go back to the smallest capacity, 4000.
  EXPECT_EQ(chunk.Capacity(), 4000);
  EXPECT_EQ(chunk.SetLength(0, true), nullptr);
  EXPECT_EQ(chunk.Capacity(), 0);
  EXPECT_EQ(chunk.Length(), 0);

  EXPECT_EQ(chunk.SetLength(-7, false), nullptr) << "a negative size counts as 0";
  // A negative count appends nothing and returns the current length, 0.
  EXPECT_EQ(chunk.AppendBytes("abc", -1), 0);
  chunk.AppendBytes("abc", 3);
  // 3 + INT32_MAX would exceed int32, so the length stays 3.
  EXPECT_EQ(chunk.AppendBytes("abc", INT32_MAX), 3) << "an append past the int32 range is refused";
}

}  // namespace
