// The byte buffer in which the plug-in's state travels to and from the host, and in which preset slots keep
// their state. There is no read cursor: every read takes a byte position and returns the position after what
// it read, or -1 when the read did not fit. Integers and doubles are little-endian; a string is an int32 byte
// count followed by the bytes, without a terminating zero. Positions and lengths read back from a chunk are
// untrusted: no read ever leaves the chunk and no position arithmetic overflows.
#pragma once

#include <cstdint>
#include <string>

class StateChunk {
 public:
  StateChunk() = default;
  ~StateChunk();
  StateChunk(const StateChunk&) = delete;
  StateChunk& operator=(const StateChunk&) = delete;
  StateChunk(StateChunk&& other) noexcept;
  StateChunk& operator=(StateChunk&& other) noexcept;

  int32_t Length() const { return size; }
  // Null when the chunk is empty.
  const uint8_t* Bytes() const { return size > 0 ? data : nullptr; }
  int32_t Capacity() const { return capacity; }

  // Sets the size (negative counts as 0), growing the storage in large steps so that a run of appends
  // reallocates rarely. Returns the storage, or null when the new size is 0 or the storage cannot be had
  // (the chunk is then unchanged).
  uint8_t* SetLength(int32_t newSize, bool allowShrink);

  // Each append returns the new size; a count that is not positive, or that would take the size past the
  // int32 range, appends nothing.
  int32_t AppendBytes(const void* bytes, int32_t count);
  int32_t AppendInt32(int32_t v);
  int32_t AppendDouble(double v);
  int32_t AppendString(const char* text);
  int32_t AppendString(const std::string& text);

  int32_t ReadInt32(int32_t position, int32_t* out) const;
  int32_t ReadDouble(int32_t position, double* out) const;
  // Reads a counted string at position. The text is the stored bytes, cut at the first zero byte, when they
  // lie within the chunk and the count is positive, otherwise empty. Returns the position after the stored
  // bytes (which may lie past the end when the count overruns the chunk, so that later reads fail), or -1
  // when the count itself cannot be read, is negative, or points past the int32 range.
  int32_t ReadString(int32_t position, std::string* text) const;

 private:
  uint8_t* data = nullptr;
  int32_t capacity = 0;
  int32_t size = 0;
  int32_t granularity = 4096;
};
