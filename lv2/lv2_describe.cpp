// Writes the bundle's description (manifest.ttl, tarvikorvo.ttl, presets.ttl) into the folder given as the
// only argument. Ports, ranges, defaults and the default preset are read from the plug-in's own parameter
// records, so the description cannot drift from what the adapter serves. Exit status 0, or 1 with a message.
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "lv2/lv2_ports.h"
#include "plugin/factory_presets.h"

namespace {

using namespace orvo_lv2;

const char* const kPrefixes =
    "@prefix atom:  <http://lv2plug.in/ns/ext/atom#> .\n"
    "@prefix bufsz: <http://lv2plug.in/ns/ext/buf-size#> .\n"
    "@prefix doap:  <http://usefulinc.com/ns/doap#> .\n"
    "@prefix foaf:  <http://xmlns.com/foaf/0.1/> .\n"
    "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
    "@prefix opts:  <http://lv2plug.in/ns/ext/options#> .\n"
    "@prefix pg:    <http://lv2plug.in/ns/ext/port-groups#> .\n"
    "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .\n"
    "@prefix rdf:   <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
    "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
    "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
    "@prefix ui:    <http://lv2plug.in/ns/extensions/ui#> .\n"
    "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n"
    "@prefix urid:  <http://lv2plug.in/ns/ext/urid#> .\n\n";

// A decimal literal that reads back to the same double ("70.0", "0.5").
std::string Number(double x) {
  char text[64];
  const auto result = std::to_chars(text, text + sizeof text, x);
  std::string s(text, result.ptr);
  if (s.find_first_of(".e") == std::string::npos) s += ".0";
  return s;
}

std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::string Uri(const std::string& uri) { return "<" + uri + ">"; }

// Licence, homepage and e-mail come from the build's configuration (ORVO_LICENSE_URI, ORVO_HOMEPAGE,
// ORVO_MAINTAINER_EMAIL); a value left empty is not described.
std::string ProjectLinks() {
  std::string links;
  if (*ORVO_LICENSE_URI != '\0') links += "  doap:license " + Uri(ORVO_LICENSE_URI) + " ;\n";
  if (*ORVO_HOMEPAGE != '\0') links += "  doap:homepage " + Uri(ORVO_HOMEPAGE) + " ;\n";
  return links;
}

std::string MaintainerMail() {
  return *ORVO_MAINTAINER_EMAIL != '\0' ? std::string(" ; foaf:mbox <mailto:") + ORVO_MAINTAINER_EMAIL + ">"
                                        : "";
}

// The version of the plug-ins' port interface, which hosts read by LV2's own rule: a minor version of 0, or
// an odd minor or micro version, marks a development release that hosts hide. It changes only when the ports
// do, so it is not the product's release (ORVO_RELEASE, the version the state document and the editor
// show), which the project's description names as its doap:release.
constexpr int kInterfaceMinorVersion = 2;
constexpr int kInterfaceMicroVersion = 0;

// A knob whose range is 0 to 100 shows a percentage of its travel.
bool IsPercent(const PluginParam& p) { return p.Kind() == kParamFloat && p.Min() == 0.0 && p.Max() == 100.0; }

void WriteControlPort(std::ostream& out, uint32_t index, const PluginParam& p) {
  out << "  lv2:port [\n    a lv2:InputPort, lv2:ControlPort ;\n    lv2:index " << index
      << " ;\n    lv2:symbol " << Quoted(PortSymbol(p)) << " ;\n    lv2:name " << Quoted(p.Name())
      << " ;\n    lv2:default " << Number(p.DefaultValue()) << " ;\n    lv2:minimum " << Number(p.Min())
      << " ;\n    lv2:maximum " << Number(p.Max());
  if (IsToggle(p)) {
    out << " ;\n    lv2:portProperty lv2:toggled";
    for (int32_t t = 0; t < p.ValueTextCount(); ++t) {
      int32_t value = 0;
      const char* text = p.ValueTextAt(t, &value);
      out << " ;\n    lv2:scalePoint [ rdfs:label " << Quoted(text) << " ; rdf:value " << Number(value)
          << " ]";
    }
  } else if (index == kAttack) {
    // Attack sets the envelope's rise time, 1.6 s at 0 down to 0.1 s at 100, along the knob's travel: no
    // LV2 unit describes a scale that runs backwards, so the port says it in words.
    out << " ;\n    rdfs:comment \"Rise time of the sustain envelope: 0 is the slowest (1.6 s), 100 the "
           "fastest (0.1 s).\"";
  } else {
    if (p.Kind() == kParamFloat && p.Step() == 1.0) out << " ;\n    lv2:portProperty lv2:integer";
    if (IsPercent(p)) out << " ;\n    units:unit units:pc";
  }
  out << "\n  ] ;\n";
}

void WritePlugin(std::ostream& out, int channels, const TarvikOrvo& plugin) {
  out << Uri(PluginUri(channels)) << "\n  a lv2:Plugin, lv2:CompressorPlugin ;\n"
      << "  doap:name " << Quoted(std::string(plugin.EffectName()) + (channels == 1 ? " Mono" : " Stereo"))
      << " ;\n  lv2:project " << Uri(kProjectUri) << " ;\n"
      << ProjectLinks() << "  lv2:minorVersion " << kInterfaceMinorVersion << " ;\n"
      << "  lv2:microVersion " << kInterfaceMicroVersion << " ;\n"
      << "  lv2:optionalFeature lv2:hardRTCapable, opts:options, urid:map ;\n"
      << "  opts:supportedOption bufsz:maxBlockLength, bufsz:nominalBlockLength ;\n"
      << "  lv2:extensionData state:interface ;\n"
      << "  ui:ui " << Uri(kUiUri) << " ;\n";
  if (channels == 2)
    out << "  pg:mainInput <" << PluginUri(channels) << "#in> ;\n  pg:mainOutput <" << PluginUri(channels)
        << "#out> ;\n";
  for (uint32_t i = 0; i < kParamPorts; ++i)
    WriteControlPort(out, i, *plugin.ParamAt(static_cast<int32_t>(i)));
  out << "  lv2:port [\n    a lv2:InputPort, lv2:ControlPort ;\n    lv2:index " << kEnabledPort
      << " ;\n    lv2:symbol \"enabled\" ;\n    lv2:name \"Enabled\" ;\n    lv2:designation lv2:enabled ;\n"
      << "    lv2:default 1.0 ;\n    lv2:minimum 0.0 ;\n    lv2:maximum 1.0 ;\n    lv2:portProperty "
         "lv2:toggled\n"
      << "  ] ;\n";
  out << "  lv2:port [\n    a lv2:OutputPort, lv2:ControlPort ;\n    lv2:index " << kLatencyPort
      << " ;\n    lv2:symbol \"latency\" ;\n    lv2:name \"Latency\" ;\n    lv2:designation lv2:latency ;\n"
      << "    lv2:minimum 0.0 ;\n    lv2:maximum 8192.0 ;\n    lv2:portProperty lv2:integer ;\n"
      << "    units:unit units:frame\n  ] ;\n";
  // The stereo channels form groups, so that hosts see one stereo input and one stereo output.
  const std::string groups[2] = {std::string(PluginUri(channels)) + "#in",
                                 std::string(PluginUri(channels)) + "#out"};
  static const char* const kSides[2] = {"Left", "Right"};
  static const char* const kDesignations[2] = {"pg:left", "pg:right"};
  for (int direction = 0; direction < 2; ++direction) {
    for (int c = 0; c < channels; ++c) {
      const bool input = direction == 0;
      std::string symbol = input ? "in" : "out";
      std::string name = input ? "In" : "Out";
      if (channels == 2) {
        symbol += c == 0 ? "_l" : "_r";
        name += std::string(" ") + kSides[c];
      }
      out << "  lv2:port [\n    a lv2:" << (input ? "InputPort" : "OutputPort") << ", lv2:AudioPort ;\n"
          << "    lv2:index " << (input ? AudioInPort(c) : AudioOutPort(channels, c)) << " ;\n"
          << "    lv2:symbol " << Quoted(symbol) << " ;\n    lv2:name " << Quoted(name);
      if (channels == 2)
        out << " ;\n    pg:group " << Uri(groups[direction]) << " ;\n    lv2:designation "
            << kDesignations[c];
      out << "\n  ]" << (direction == 1 && c == channels - 1 ? " .\n\n" : " ;\n");
    }
  }
  if (channels == 2) {
    out << Uri(groups[0])
        << "\n  a pg:InputGroup, pg:StereoGroup ;\n  lv2:symbol \"in\" ;\n  rdfs:label \"Input\" .\n\n";
    out << Uri(groups[1])
        << "\n  a pg:OutputGroup, pg:StereoGroup ;\n  lv2:symbol \"out\" ;\n  rdfs:label \"Output\" .\n\n";
  }
}

std::string PresetUri(int channels, const factory_presets::Preset& preset) {
  return std::string(PluginUri(channels)) + "#" + std::string(preset.name);
}

// The preset's port values and the state document the plug-in itself writes once they are set.
void WritePreset(std::ostream& out, int channels, const factory_presets::Preset& preset) {
  TarvikOrvo* plugin = CreateEffectWithoutEditor();
  for (const factory_presets::Setting& setting : preset.settings)
    for (int32_t i = 0; i < plugin->ParamCount(); ++i)
      if (setting.param == plugin->ParamAt(i)->Name()) plugin->ParamAt(i)->SetValue(setting.value);
  plugin->NotifyAllParametersChanged(kChangeFromRestore);
  StateChunk chunk;
  std::string document;
  plugin->SerializeState(chunk);
  chunk.ReadString(0, &document);

  out << Uri(PresetUri(channels, preset)) << "\n  a pset:Preset ;\n"
      << "  lv2:appliesTo " << Uri(PluginUri(channels)) << " ;\n  rdfs:label "
      << Quoted(std::string(preset.label)) << " ;\n";
  for (uint32_t i = 0; i < kParamPorts; ++i) {
    const PluginParam& p = *plugin->ParamAt(static_cast<int32_t>(i));
    out << "  lv2:port [ lv2:symbol " << Quoted(PortSymbol(p)) << " ; pset:value " << Number(p.Value())
        << " ] ;\n";
  }
  out << "  state:state [ " << Uri(kStateDocumentUri) << " " << Quoted(document) << " ] .\n\n";
  plugin->Release();
}

std::string Manifest() {
  std::ostringstream out;
  out << kPrefixes;
  out << Uri(kUiUri) << "\n  a ui:X11UI ;\n  ui:binary " << Uri(kUiBinaryName)
      << " ;\n  rdfs:seeAlso <tarvikorvo.ttl> .\n\n";
  for (int channels : {1, 2}) {
    out << Uri(PluginUri(channels)) << "\n  a lv2:Plugin ;\n  lv2:binary " << Uri(kBinaryName)
        << " ;\n  rdfs:seeAlso <tarvikorvo.ttl> .\n\n";
    for (const factory_presets::Preset& preset : factory_presets::kPresets)
      out << Uri(PresetUri(channels, preset)) << "\n  a pset:Preset ;\n  lv2:appliesTo "
          << Uri(PluginUri(channels)) << " ;\n  rdfs:seeAlso <presets.ttl> .\n\n";
  }
  return out.str();
}

bool WriteFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << text;
  file.close();
  if (!file) std::fprintf(stderr, "lv2_describe: cannot write %s\n", path.c_str());
  return static_cast<bool>(file);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: lv2_describe BUNDLE_DIR\n");
    return 1;
  }
  const std::filesystem::path dir = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  TarvikOrvo* plugin = CreateEffectWithoutEditor();

  std::ostringstream description;
  description << kPrefixes << Uri(kProjectUri) << "\n  a doap:Project ;\n  doap:name "
              << Quoted(plugin->EffectName()) << " ;\n"
              << ProjectLinks() << "  doap:release [ doap:revision " << Quoted(ORVO_RELEASE) << " ] ;\n"
              << "  doap:maintainer [ foaf:name " << Quoted(plugin->ManufacturerName()) << MaintainerMail()
              << " ] .\n\n"
              << Uri(kStateDocumentUri) << "\n  a rdf:Property ;\n  rdfs:label \"state document\" ;\n"
              << "  rdfs:comment \"The effect's settings: a JSON document of parameter names and plain "
                 "values.\" .\n\n";
  for (int channels : {1, 2}) WritePlugin(description, channels, *plugin);
  description << Uri(kUiUri) << "\n  a ui:X11UI ;\n  ui:binary " << Uri(kUiBinaryName) << " ;\n"
              << "  lv2:requiredFeature ui:idleInterface ;\n"
              << "  lv2:optionalFeature ui:parent, ui:resize, ui:touch, urid:map, opts:options ;\n"
              << "  opts:supportedOption ui:windowTitle ;\n"
              << "  lv2:extensionData ui:idleInterface, ui:showInterface .\n\n";
  std::ostringstream presets;
  presets << kPrefixes;
  for (int channels : {1, 2})
    for (const factory_presets::Preset& preset : factory_presets::kPresets)
      WritePreset(presets, channels, preset);
  plugin->Release();

  const bool ok = WriteFile(dir / "manifest.ttl", Manifest()) &&
                  WriteFile(dir / "tarvikorvo.ttl", description.str()) &&
                  WriteFile(dir / "presets.ttl", presets.str());
  return ok ? 0 : 1;
}
