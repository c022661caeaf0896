#pragma once
// State files as orvo-host reads and writes them. The effect's state chunk data is a 32-bit
// little-endian byte count followed by a JSON state document; `state` and --save-state write exactly
// that, and --load-state also accepts the bare document, which it wraps the same way. Anything else is
// handed to the effect unchanged: the effect then reads it through its own fallback (raw parameter
// values), and the summary says so.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace OrvoCli {

enum class StateForm {
  kChunk,         // chunk data holding a document the effect reads
  kBareDocument,  // a JSON document, wrapped into chunk data here
  kFallback,      // not a readable document: the effect's fallback reads the bytes
};

struct StateFile {
  std::vector<uint8_t> chunk;  // what the effect is given
  StateForm form = StateForm::kFallback;
};

// Throws a processing CliError when the file cannot be read at all.
StateFile ReadStateFile(const std::string& path);

// Wraps a document's text as chunk data.
std::vector<uint8_t> WrapDocument(const std::string& text);

// The document at the start of chunk data, when the effect would read it as one: the counted text (up to
// its first zero byte) parses as JSON as a whole, whatever its shape.
std::optional<nlohmann::json> ChunkDocument(const std::vector<uint8_t>& chunk);

// "Level 25.0, Attack 50.0, ..." from a document's "params".
std::string DescribeDocument(const nlohmann::json& document);

// How the summary names where a loaded state came from.
std::string DescribeStateForm(StateForm form);

}  // namespace OrvoCli
