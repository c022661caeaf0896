/*
 * Reads and writes effect state as a chunk: a four-byte little-endian length followed by JSON
 * text. ReadStateFile loads a size-limited file. ClassifyStateBytes then marks it as a chunk, or
 * as a bare JSON object wrapped into a chunk, or otherwise leaves the bytes as they are.
 * HoldsByteLayout checks the older raw layout, and DescribeDocument summarizes a document's
 * parameters.
 */
#include "host/cli/state_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "host/cli/staged_output.h"

namespace orvo_cli {

namespace {

// The effect takes the document path whenever the counted text parses as a JSON object as a whole; entries
// it cannot use are skipped there. Any other text reaches its byte-layout reader.
std::optional<nlohmann::json> ParseDocument(const std::string& text) {
  // Parsing without exceptions gives a discarded value on bad text, which is not an object, so
  // malformed text and non-object text both give nullopt.
  nlohmann::json document = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!document.is_object()) return std::nullopt;
  return document;
}

uint32_t LoadCount(const std::vector<uint8_t>& chunk) {
  // Little-endian, so bytes 10 00 00 00 read as 16. The top byte is cast first because chunk[3] <<
  // 24 as an int could overflow for values of 128 and up.
  return chunk[0] | chunk[1] << 8 | chunk[2] << 16 | static_cast<uint32_t>(chunk[3]) << 24;
}

}  // namespace

std::string PresetDocument(const factory_presets::Preset& preset) {
  nlohmann::json params = nlohmann::json::array();
  for (const factory_presets::Setting& setting : preset.settings)
    params.push_back({{"name", setting.param}, {"value", setting.value}});
  return nlohmann::json{{"params", std::move(params)}}.dump();
}

std::vector<uint8_t> WrapDocument(const std::string& text) {
  const uint32_t count = static_cast<uint32_t>(text.size());
  std::vector<uint8_t> chunk(4 + text.size());
  // The length is written least significant byte first, the order LoadCount reads back; a 300-byte
  // text gets 2C 01 00 00.
  for (int i = 0; i < 4; ++i) chunk[i] = static_cast<uint8_t>(count >> (8 * i));
  std::copy(text.begin(), text.end(), chunk.begin() + 4);
  return chunk;
}

std::optional<nlohmann::json> ChunkDocument(const std::vector<uint8_t>& chunk) {
  if (chunk.size() < 4) return std::nullopt;
  const uint32_t count = LoadCount(chunk);
  // A zero count, or one longer than the bytes after the header, means the chunk is not in this
  // form.
  if (count == 0 || count > chunk.size() - 4) return std::nullopt;
  // The effect reads the text up to its first zero byte.
  const char* text = reinterpret_cast<const char*>(chunk.data() + 4);
  return ParseDocument(std::string(text, strnlen(text, count)));
}

bool HoldsByteLayout(const std::vector<uint8_t>& chunk, int paramCount) {
  if (chunk.size() < 4) return false;
  const uint32_t count = LoadCount(chunk);
  // The byte layout needs one to paramCount entries of eight bytes each after the count, so a
  // count of 3 needs at least 28 bytes; the product is taken in 64 bits.
  return count >= 1 && count <= static_cast<uint32_t>(paramCount) && chunk.size() - 4 >= 8 * uint64_t{count};
}

StateFile ReadStateFile(const std::string& path) {
  return ClassifyStateBytes(ReadWholeFile(path, "state file", kMaxStateFileBytes));
}

StateFile ClassifyStateBytes(const std::string& bytes) {
  StateFile state;
  state.chunk.assign(bytes.begin(), bytes.end());
  if (ChunkDocument(state.chunk)) {
    state.form = StateForm::kChunk;
  } else if (ParseDocument(bytes)) {
    // Wrapped so that chunk holds the length-prefixed form for both JSON cases.
    state.chunk = WrapDocument(bytes);
    state.form = StateForm::kBareDocument;
  }
  return state;
}

std::string DescribeDocument(const nlohmann::json& document) {
  std::string text;
  const auto params = document.find("params");
  if (params == document.end() || !params->is_array()) return text;
  for (const nlohmann::json& entry : *params) {
    if (!entry.is_object()) continue;
    const auto name = entry.find("name");
    const auto number = entry.find("value");
    if (name == entry.end() || number == entry.end() || !number->is_number()) continue;
    char value[32];
    std::snprintf(value, sizeof value, "%.1f", number->get<double>());
    text += (text.empty() ? "" : ", ") + (name->is_string() ? name->get<std::string>() : name->dump()) + " " +
            value;
  }
  return text;
}

std::string DescribeStateForm(StateForm form) {
  switch (form) {
    case StateForm::kChunk:
      return "state chunk data";
    case StateForm::kBareDocument:
      return "a bare JSON state document";
    case StateForm::kFallback:
      return "raw parameter values in the older byte layout";
  }
  return "";
}

}  // namespace orvo_cli
