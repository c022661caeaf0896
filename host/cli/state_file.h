// State files as orvo-host reads and writes them. The effect's state chunk data is a 32-bit
// little-endian byte count followed by a JSON state document; `state` and --save-state write exactly
// that, and --load-state also accepts the bare document, which it wraps the same way. Anything else is
// either the older byte layout of raw parameter values, which the effect reads itself, or damaged: the
// effect keeps every value for such bytes, and orvo-host refuses the file.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "plugin/factory_presets.h"

namespace orvo_cli {

enum class StateForm {
  kChunk,         // chunk data holding a document the effect reads
  kBareDocument,  // a JSON document, wrapped into chunk data here
  kFallback,      // not a document: the effect reads the bytes as its byte layout, or keeps its values
};

struct StateFile {
  std::vector<uint8_t> chunk;  // what the effect is given
  StateForm form = StateForm::kFallback;
};

// State files are a few hundred bytes; anything past this is refused before it is parsed.
constexpr size_t kMaxStateFileBytes = size_t{1} << 20;

// Throws a processing CliError when the file cannot be read at all or is larger than kMaxStateFileBytes.
StateFile ReadStateFile(const std::string& path);
// What ReadStateFile makes of a file's bytes.
StateFile ClassifyStateBytes(const std::string& bytes);

// A factory preset as a bare state document: every parameter's name and plain value.
std::string PresetDocument(const factory_presets::Preset& preset);

// Wraps a document's text as chunk data.
std::vector<uint8_t> WrapDocument(const std::string& text);

// The document at the start of chunk data, when the effect would read it as one: the counted text (up to
// its first zero byte) parses as a JSON object as a whole.
std::optional<nlohmann::json> ChunkDocument(const std::vector<uint8_t>& chunk);

// True when chunk data can be the byte layout of paramCount values: a stored count from 1 to paramCount
// and room for that many doubles. The effect reads nothing else through that layout.
bool HoldsByteLayout(const std::vector<uint8_t>& chunk, int paramCount);

// "Level 25.0, Attack 50.0, ..." from a document's "params".
std::string DescribeDocument(const nlohmann::json& document);

// How the summary names where a loaded state came from.
std::string DescribeStateForm(StateForm form);

}  // namespace orvo_cli
