// Feeds arbitrary bytes to the effect as a state chunk, at position 0 and at a position taken from the data.
// Whatever the bytes, every parameter must stay within its range and the state must still save; bytes
// that are neither a document nor the byte layout must change nothing and report -1.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TarvikOrvo* plug = CreateEffectInstance();
  if (size > (1u << 20)) return 0;
  StateChunk chunk;
  chunk.AppendBytes(data, static_cast<int32_t>(size));
  const std::vector<double> before = Values(*plug);
  const int32_t result = plug->RestoreState(chunk, 0);
  if (result < 0 && Values(*plug) != before) std::abort();  // a failed restore keeps every value
  CheckRanges(*plug);
  if (size > 0) plug->RestoreState(chunk, data[0] % 16);
  CheckRanges(*plug);
  StateChunk saved;
  if (!plug->SerializeState(saved) || saved.Length() < 4) std::abort();
  return 0;
}
