/*
 * Implements StateChunk as a growable heap byte buffer with little-endian appends and
 * bounds-checked positional reads. Every append goes through AppendBytes, which grows the storage
 * with SetLength, and SetLength sizes it with CapacityFor. Reads never touch the storage outside
 * 0..size. A move hands the storage over and leaves the source empty.
 */
#include "framework/state_chunk.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>

namespace {
constexpr int64_t kMaxInt32 = std::numeric_limits<int32_t>::max();

// Capacity for a chunk of newSize bytes: at least half as much again (one granularity step or more), with
// large steps rounded so that the allocation plus a small allocator header fills whole pages.
int64_t CapacityFor(int64_t newSize, int64_t granularity) {
  // Example with granularity 4096 and newSize 10000: g is 5000, masked to 4096, and
  // ((10000+96+4096) & ~4095) - 96 gives 12192.
  if (newSize == 0) return 0;
  int64_t g = newSize / 2 > granularity ? newSize / 2 : granularity;
  if (granularity < 4096) return newSize + g;
  g &= ~int64_t{4095};
  if (g < 4096) g = 4096;
  if (g > 4194304) g = 4194304;
  return ((newSize + 96 + g) & ~int64_t{4095}) - 96;
}

void StoreLE(uint8_t* p, uint64_t v, int width) {
  for (int i = 0; i < width; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint64_t LoadLE(const uint8_t* p, int width) {
  uint64_t v = 0;
  for (int i = 0; i < width; ++i) v |= uint64_t{p[i]} << (8 * i);
  return v;
}
}  // namespace

StateChunk::~StateChunk() { std::free(data); }

StateChunk::StateChunk(StateChunk&& other) noexcept
    : data(std::exchange(other.data, nullptr)),
      capacity(std::exchange(other.capacity, 0)),
      size(std::exchange(other.size, 0)),
      granularity(other.granularity) {}

StateChunk& StateChunk::operator=(StateChunk&& other) noexcept {
  if (this != &other) {
    std::free(data);
    data = std::exchange(other.data, nullptr);
    capacity = std::exchange(other.capacity, 0);
    size = std::exchange(other.size, 0);
    granularity = other.granularity;
  }
  return *this;
}

uint8_t* StateChunk::SetLength(int32_t newSize, bool allowShrink) {
  if (newSize < 0) newSize = 0;
  // The storage is reconsidered only when the size changes, or when shrinking is allowed and the
  // capacity is more than twice the new size.
  if (newSize != size || (allowShrink && newSize < capacity / 2)) {
    int64_t threshold = 0;
    if (allowShrink && newSize < size) {
      // The chunk shrinks only below the smaller of half the capacity and capacity minus four
      // steps, and never below 1. For capacity 12192 with step 4096 this is 1, so only a size of 0
      // frees the storage.
      threshold = capacity / 2;
      if (capacity - 4 * int64_t{granularity} < threshold) threshold = capacity - 4 * int64_t{granularity};
      if (threshold < 1) threshold = 1;
    }
    if (capacity < newSize || newSize < threshold) {
      int64_t newCapacity = CapacityFor(newSize, granularity);
      // Held to the int32 range so the value fits the capacity field.
      if (newCapacity > kMaxInt32) newCapacity = kMaxInt32;
      if (newCapacity == 0) {
        std::free(data);
        data = nullptr;
      } else {
        void* grown = std::realloc(data, static_cast<size_t>(newCapacity));
        // When realloc fails, the old block, size and capacity all stay as they were.
        if (grown == nullptr) return nullptr;
        data = static_cast<uint8_t*>(grown);
      }
      capacity = static_cast<int32_t>(newCapacity);
    }
    size = newSize;
  }
  return size > 0 ? data : nullptr;
}

int32_t StateChunk::AppendBytes(const void* bytes, int32_t count) {
  // The sum is taken in int64 so that size + count cannot overflow. An unchanged return value
  // tells the caller nothing was appended.
  if (count <= 0 || int64_t{size} + count > kMaxInt32) return size;
  int32_t oldSize = size;
  if (SetLength(size + count, true) == nullptr) return size;
  // A null source appends count zero bytes.
  if (bytes != nullptr) {
    std::memcpy(data + oldSize, bytes, static_cast<size_t>(count));
  } else {
    std::memset(data + oldSize, 0, static_cast<size_t>(count));
  }
  return size;
}

int32_t StateChunk::AppendInt32(int32_t v) {
  uint8_t bytes[4];
  // Going through uint32 stores a negative value as its two's-complement bytes.
  StoreLE(bytes, static_cast<uint32_t>(v), 4);
  return AppendBytes(bytes, 4);
}

int32_t StateChunk::AppendDouble(double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  uint8_t bytes[8];
  StoreLE(bytes, bits, 8);
  return AppendBytes(bytes, 8);
}

int32_t StateChunk::AppendString(const char* text) {
  size_t length = text != nullptr ? std::strlen(text) : 0;
  if (length > static_cast<size_t>(kMaxInt32)) return size;
  // An empty or null text still appends its 4-byte count of 0, since AppendBytes ignores a zero
  // count.
  AppendInt32(static_cast<int32_t>(length));
  return AppendBytes(text, static_cast<int32_t>(length));
}

int32_t StateChunk::AppendString(const std::string& text) {
  if (text.size() > static_cast<size_t>(kMaxInt32)) return size;
  AppendInt32(static_cast<int32_t>(text.size()));
  return AppendBytes(text.data(), static_cast<int32_t>(text.size()));
}

int32_t StateChunk::ReadInt32(int32_t position, int32_t* out) const {
  // Writing the test as position > size - 4 avoids overflow in position + 4. With size below 4,
  // every position fails.
  if (position < 0 || position > size - 4) return -1;
  *out = static_cast<int32_t>(static_cast<uint32_t>(LoadLE(data + position, 4)));
  return position + 4;
}

int32_t StateChunk::ReadDouble(int32_t position, double* out) const {
  if (position < 0 || position > size - 8) return -1;
  uint64_t bits = LoadLE(data + position, 8);
  std::memcpy(out, &bits, sizeof bits);
  return position + 8;
}

int32_t StateChunk::ReadString(int32_t position, std::string* text) const {
  text->clear();
  int32_t length = 0;
  if (ReadInt32(position, &length) < 0) return -1;
  // A negative count would move the next read backwards, and a huge one past the int32 range.
  int64_t end = int64_t{position} + 4 + length;
  if (length < 0 || end > kMaxInt32) return -1;
  // A count that overruns the chunk leaves the text empty. The returned end then lies past the
  // chunk, so the next read fails.
  if (end <= size && length > 0) {
    const char* bytes = reinterpret_cast<const char*>(data + position + 4);
    text->assign(bytes, strnlen(bytes, static_cast<size_t>(length)));
  }
  return static_cast<int32_t>(end);
}
