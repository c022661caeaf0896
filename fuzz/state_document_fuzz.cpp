// Feeds arbitrary text to the state document's reader: the bytes become the counted text of a chunk, so
// every input reaches the JSON parser. A text that is a JSON object must restore (result 4 + its length)
// and leave every value in range; any other text must keep every value. A document that restored saves and
// restores again to the same values.
#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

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
  if (size > (1u << 20)) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  StateChunk chunk;
  chunk.AppendString(text);
  const std::vector<double> before = Values(*plug);
  const int32_t result = plug->RestoreState(chunk, 0);
  // The reader cuts the text at its first zero byte, as the chunk's string rule says.
  const std::string read = text.substr(0, text.find('\0'));
  const bool object = nlohmann::json::parse(read, nullptr, false).is_object();
  if (object && result != chunk.Length()) std::abort();
  if (result < 0 && Values(*plug) != before) std::abort();
  for (int32_t i = 0; i < plug->ParamCount(); ++i) {
    const PluginParam& p = *plug->ParamAt(i);
    if (!(p.Value() >= p.Min() && p.Value() <= p.Max())) std::abort();
  }
  if (object) {
    const std::vector<double> restored = Values(*plug);
    StateChunk saved;
    plug->SerializeState(saved);
    static TarvikOrvo* other = CreateEffectInstance();
    if (other->RestoreState(saved, 0) != saved.Length() || Values(*other) != restored) std::abort();
  }
  return 0;
}
