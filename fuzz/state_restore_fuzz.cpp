// Feeds arbitrary bytes to the effect as a state chunk, at position 0 and at a position taken from the data.
// Whatever the bytes, every parameter must stay within its range and the state must still save. The bytes
// are judged here, apart from the effect's readers: a restore may succeed only as the byte layout (a count
// of 1 to 8 and that many little-endian doubles, each applied clamped, the rest kept) or as a counted text
// that can be a JSON object (its first non-blank character "{", after a byte-order mark), and must end where
// that data ends; any other bytes must change nothing and report -1.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "plugin/tarvik_orvo.h"

namespace {

std::vector<double> Values(const TarvikOrvo& plug) {
  std::vector<double> values;
  for (int32_t i = 0; i < plug.ParamCount(); ++i) values.push_back(plug.ParamAt(i)->Value());
  return values;
}

void CheckRanges(const TarvikOrvo& plug) {
  for (int32_t i = 0; i < plug.ParamCount(); ++i) {
    const PluginParam& p = *plug.ParamAt(i);
    if (!(p.Value() >= p.Min() && p.Value() <= p.Max())) std::abort();
  }
}

int32_t LittleEndian32(const uint8_t* p) {
  return static_cast<int32_t>(uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 |
                              uint32_t{p[3]} << 24);
}

// The values the byte layout at `start` gives when applied over `before`, or nothing when the bytes cannot
// be the layout; *end is where the layout ends.
bool LayoutValues(const uint8_t* data, size_t size, size_t start, const std::vector<double>& before,
                  const TarvikOrvo& plug, std::vector<double>* values, size_t* end) {
  if (start + 4 > size) return false;
  const int32_t count = LittleEndian32(data + start);
  if (count < 1 || count > plug.ParamCount() || start + 4 + 8 * size_t(count) > size) return false;
  *values = before;
  for (int32_t i = 0; i < count; ++i) {
    double v;
    std::memcpy(&v, data + start + 4 + 8 * size_t(i), 8);
    const PluginParam& p = *plug.ParamAt(i);
    (*values)[size_t(i)] = std::isnan(v) || v < p.Min() ? p.Min() : (v > p.Max() ? p.Max() : v);
  }
  *end = start + 4 + 8 * size_t(count);
  return true;
}

// Whether the counted text at `start` can be a JSON object; *end is where the text ends.
bool MayBeDocument(const uint8_t* data, size_t size, size_t start, size_t* end) {
  if (start + 4 > size) return false;
  const int32_t length = LittleEndian32(data + start);
  if (length <= 0 || start + 4 + size_t(length) > size) return false;
  size_t i = start + 4;
  // A byte-order mark may open a document.
  if (size_t(length) >= 3 && data[i] == 0xEF && data[i + 1] == 0xBB && data[i + 2] == 0xBF) i += 3;
  for (; i < start + 4 + size_t(length) && data[i] != 0; ++i) {
    if (data[i] == ' ' || data[i] == '\t' || data[i] == '\n' || data[i] == '\r') continue;
    *end = start + 4 + size_t(length);
    return data[i] == '{';
  }
  return false;
}

void CheckRestore(TarvikOrvo& plug, TarvikOrvo& reference, const StateChunk& chunk, const uint8_t* data,
                  size_t size, int32_t start) {
  const std::vector<double> before = Values(plug);
  const int32_t result = plug.RestoreState(chunk, start);
  CheckRanges(plug);
  if (result < 0) {
    if (Values(plug) != before) std::abort();  // a failed restore keeps every value
    return;
  }
  std::vector<double> expected;
  size_t end = 0;
  if (LayoutValues(data, size, size_t(start), before, plug, &expected, &end) && size_t(result) == end) {
    // The layout's values set on another instance one by one, past every reader, must be what it holds.
    for (int32_t i = 0; i < reference.ParamCount(); ++i) reference.ParamAt(i)->SetValue(expected[size_t(i)]);
    if (Values(plug) != Values(reference)) std::abort();
    return;
  }
  if (MayBeDocument(data, size, size_t(start), &end) && size_t(result) == end) return;
  std::abort();  // success on bytes that are neither, or ending elsewhere
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TarvikOrvo* plug = CreateEffectInstance();
  static TarvikOrvo* reference = CreateEffectInstance();
  if (size > (1u << 20)) return 0;
  StateChunk chunk;
  chunk.AppendBytes(data, static_cast<int32_t>(size));
  CheckRestore(*plug, *reference, chunk, data, size, 0);
  if (size > 0) CheckRestore(*plug, *reference, chunk, data, size, data[0] % 16);
  StateChunk saved;
  if (!plug->SerializeState(saved) || saved.Length() < 4) std::abort();
  return 0;
}
