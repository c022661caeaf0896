// describe, params and state: what the module says about itself, its host parameters, and its state
// chunk for given settings.

#include <algorithm>
#include <cstdio>
#include <string>

#include "aax/aax_interfaces.h"
#include "aax/aax_string.h"
#include "host/cli/cli_error.h"
#include "host/cli/commands.h"
#include "host/cli/file_identity.h"
#include "host/cli/staged_output.h"
#include "host/cli/state_file.h"

namespace orvo_cli {

namespace {

// A four-character code as 'ABCD' when all four are printable, else as hex.
std::string CodeText(uint32_t code) {
  std::string chars;
  // Bytes are taken from the most significant down, so 0x41424344 prints as 'ABCD'. The first
  // unprintable byte abandons the text and prints the whole code as eight hex digits.
  for (int shift = 24; shift >= 0; shift -= 8) {
    const char c = static_cast<char>((code >> shift) & 0xFF);
    if (c < 0x20 || c > 0x7E) {
      char hex[16];
      std::snprintf(hex, sizeof hex, "0x%08X", code);
      return hex;
    }
    chars += c;
  }
  return "'" + chars + "'";
}

std::string StemText(int32_t stem) {
  char text[48];
  // Only the low 16 bits count as channels, so a stem of 0x00020002 reads as 2 channels.
  const int channels = stem & 0xFFFF;
  std::snprintf(text, sizeof text, "0x%08X (%d channel%s)", static_cast<uint32_t>(stem), channels,
                channels == 1 ? "" : "s");
  return text;
}

std::string Joined(const std::vector<std::string>& items) {
  std::string text;
  // Items are joined with commas; an empty list gives an empty string.
  for (const std::string& item : items) text += (text.empty() ? "" : ", ") + item;
  return text;
}

void PrintRow(std::ostream& out, const char* label, const std::string& value) {
  char head[24];
  // The label is padded to 18 columns so that every value starts in the same column; all labels
  // passed here are shorter than that.
  std::snprintf(head, sizeof head, "%-18s", label);
  out << head << value << "\n";
}

std::string CapturedNote(size_t lines, bool verbose) {
  // Under --verbose nothing is added, since the diagnostic lines were shown rather than held back.
  if (verbose) return "";
  return "; " + std::to_string(lines) + " diagnostic line" + (lines == 1 ? "" : "s") +
         " from the module held back (--verbose shows them)";
}

}  // namespace

void RunPresets(std::ostream& out) {
  // The name column is 16 wide. Names up to 15 characters are padded out to it, and longer names
  // still get one space before the label.
  for (const factory_presets::Preset& preset : factory_presets::kPresets)
    out << preset.name << std::string(16 - std::min<size_t>(15, preset.name.size()), ' ') << preset.label
        << "\n";
}

void RunDescribe(const CommandLine& line, const CliEnvironment& env, std::ostream& out) {
  const auto module = OpenModule(line, env);
  const orvo_host::EffectDescription& d = module->Description();
  PrintRow(out, "effect", d.effectId);
  PrintRow(out, "names", Joined(d.names));
  PrintRow(out, "package names", Joined(d.packageNames));
  PrintRow(out, "manufacturer", d.manufacturer);
  char version[48];
  // Major is everything above bit 16, then minor and patch take one byte each, so 0x00010203
  // prints as 1.2.3 (0x00010203).
  std::snprintf(version, sizeof version, "%u.%u.%u (0x%08X)", d.packageVersion >> 16,
                (d.packageVersion >> 8) & 0xFF, d.packageVersion & 0xFF, d.packageVersion);
  PrintRow(out, "package version", version);
  std::vector<std::string> categories, procs;
  for (uint32_t c : d.categories) categories.push_back(std::to_string(c) + (c == 2 ? " (dynamics)" : ""));
  for (int32_t id : d.creationProcIds) procs.push_back(std::to_string(id));
  PrintRow(out, "categories", Joined(categories));
  PrintRow(out, "creation procs", Joined(procs));
  for (size_t i = 0; i < d.components.size(); ++i) {
    const orvo_host::ComponentInfo& c = d.components[i];
    out << "component " << i + 1 << ": " << c.InputChannels() << " in, " << c.OutputChannels() << " out\n";
    PrintRow(out, "  input stem", StemText(c.inputStem));
    PrintRow(out, "  output stem", StemText(c.outputStem));
    PrintRow(out, "  manufacturer id", CodeText(c.manufacturerId));
    PrintRow(out, "  product id", CodeText(c.productId));
    PrintRow(out, "  native type", CodeText(c.nativeTypeId));
    PrintRow(out, "  AudioSuite type", c.audioSuiteTypeId ? CodeText(c.audioSuiteTypeId) : "none");
    std::vector<std::string> properties;
    for (const auto& [id, value] : c.properties) {
      // Properties 51 and 52 are the input and output stem codes; the rest are numbers or codes.
      const bool small = value >= 0 && value < 0x10000 && id != 51 && id != 52;
      // Values outside 0..0xFFFF, and the two stem codes, go through CodeText, so they show as
      // four characters or as hex.
      const std::string shown = small ? std::to_string(value) : CodeText(value);
      properties.push_back(std::to_string(id) + "=" + shown);
    }
    PrintRow(out, "  properties", Joined(properties));
  }
  out << "described " << d.components.size() << " components from " << ModulePath(line, env)
      << CapturedNote(module->Diagnostics().size(), line.verbose) << "\n";
}

void RunParams(const CommandLine& line, const CliEnvironment& env, std::ostream& out) {
  const auto module = OpenModule(line, env);
  // params and state always create a two-channel instance at kStateRate, whatever audio the other
  // commands would use.
  const auto effect = CreateEffect(*module, 2, kStateRate);
  const std::string applied = ApplySettings(*effect, line);
  // Parameters are read after ApplySettings, so the value column shows the loaded and --set
  // values. The default column is rendered from each parameter's defaultPosition.
  const std::vector<orvo_host::ParameterInfo> params = effect->Parameters();
  char row[160];
  std::snprintf(row, sizeof row, "%-5s %-3s %-18s %-10s %-10s %s\n", "index", "id", "name", "value",
                "default", "steps");
  out << row;
  for (const orvo_host::ParameterInfo& p : params) {
    AAX_CString defaultText;
    effect->Interface()->TextFromPosition(p.id.c_str(), p.defaultPosition, &defaultText, 32);
    std::snprintf(row, sizeof row, "%5d %-3s %-18s %-10s %-10s %5d\n", p.index, p.id.c_str(), p.name.c_str(),
                  p.valueText.c_str(), defaultText.Get(), p.steps);
    out << row;
  }
  out << params.size() << " host parameters" << (applied.empty() ? "" : "; " + applied) << "\n";
}

void RunState(const CommandLine& line, const CliEnvironment& env, std::ostream& out) {
  // The check runs before StagedOutput is made or the module opened, so a refusal happens before
  // any work on OUT.
  RefuseSharedFiles({{"--load-state", line.loadStatePath, FileRole::kStateInput},
                     {"OUT", line.outputPath, FileRole::kStateOutput}});
  // Commit is reached only after the chunk has been written, so if opening the module, creating
  // the effect, applying settings or saving state throws, the output is never committed.
  StagedOutput output(line.outputPath);
  const auto module = OpenModule(line, env);
  const auto effect = CreateEffect(*module, 2, kStateRate);
  const std::string applied = ApplySettings(*effect, line);
  const std::vector<uint8_t> chunk = SavedState(*effect);
  output.WriteBytes(std::string_view(reinterpret_cast<const char*>(chunk.data()), chunk.size()));
  output.Commit();
  // The chunk is described only after the commit; when ChunkDocument gives nothing, the line
  // reports just the byte count.
  const auto document = ChunkDocument(chunk);
  if (!applied.empty()) out << "settings: " << applied << "\n";
  out << "wrote " << chunk.size() << " bytes of state to " << line.outputPath
      << (document ? ": " + DescribeDocument(*document) : "") << "\n";
}

}  // namespace orvo_cli
