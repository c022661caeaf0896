// Feeds arbitrary text to the state document's reader: the bytes become the counted text of a chunk, so
// every input reaches the JSON parser. The text is judged by a reader of this target's own
// (json_object_check.h), apart from the library the effect parses with: a text that is one JSON object
// must restore (result 4 + its length) and take exactly the values of its {"name", "value"} entries,
// clamped, the later of two with one name winning, every other value kept; any other text must keep every
// value. A document that restored saves and restores again to the same values.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/json_object_check.h"
#include "plugin/tarvik_orvo.h"

namespace {

std::vector<double> Values(const TarvikOrvo& plug) {
  std::vector<double> values;
  for (int32_t i = 0; i < plug.ParamCount(); ++i) values.push_back(plug.ParamAt(i)->Value());
  return values;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TarvikOrvo* plug = CreateEffectInstance();
  static TarvikOrvo* reference = CreateEffectInstance();
  if (size > (1u << 20)) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  StateChunk chunk;
  chunk.AppendString(text);
  const std::vector<double> before = Values(*plug);
  const int32_t result = plug->RestoreState(chunk, 0);
  // The reader cuts the text at its first zero byte, as the chunk's string rule says.
  const json_check::Reading reading = json_check::Read(text.substr(0, text.find('\0')));
  if (reading.judged && reading.object != (result == chunk.Length())) std::abort();
  if (result < 0 && Values(*plug) != before) std::abort();
  for (int32_t i = 0; i < plug->ParamCount(); ++i) {
    const PluginParam& p = *plug->ParamAt(i);
    if (!(p.Value() >= p.Min() && p.Value() <= p.Max())) std::abort();
  }
  if (reading.judged && reading.object) {
    // The entries' values set on another instance one by one, past every reader, must be what it holds.
    std::vector<double> expected = before;
    for (const json_check::Entry& entry : reading.params) {
      for (int32_t i = 0; i < plug->ParamCount(); ++i) {
        const PluginParam& p = *plug->ParamAt(i);
        if (entry.name != p.Name()) continue;
        expected[size_t(i)] =
            entry.value < p.Min() ? p.Min() : (entry.value > p.Max() ? p.Max() : entry.value);
      }
    }
    for (int32_t i = 0; i < reference->ParamCount(); ++i)
      reference->ParamAt(i)->SetValue(expected[size_t(i)]);
    const std::vector<double> restored = Values(*plug);
    if (restored != Values(*reference)) std::abort();
    StateChunk saved;
    plug->SerializeState(saved);
    if (reference->RestoreState(saved, 0) != saved.Length() || Values(*reference) != restored) std::abort();
  }
  return 0;
}
