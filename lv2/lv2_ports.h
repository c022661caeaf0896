// The port layout of the two LV2 plug-ins, shared by the adapter and the program that writes the bundle's
// description, so that the indices, symbols and ranges a host reads are the ones the adapter serves.
//
// Every plug-in parameter is a control input port at the index of the parameter, so both plug-ins number
// their controls alike; the host's bypass, the latency report and the audio ports follow.
#pragma once

#include <cstdint>
#include <string>

#include "plugin/tarvik_orvo.h"

class PluginParam;

namespace orvo_lv2 {

constexpr const char* kProjectUri = "urn:tarvik:tarvikorvo";
constexpr const char* kMonoUri = "urn:tarvik:tarvikorvo:mono";
constexpr const char* kStereoUri = "urn:tarvik:tarvikorvo:stereo";
// The state property that holds the effect's JSON state document as an atom:String.
constexpr const char* kStateDocumentUri = "urn:tarvik:tarvikorvo#document";
constexpr const char* kBinaryName = "tarvikorvo.so";
// The pedal editor as both plug-ins' interface, in a binary of its own (the plug-in binary links no
// drawing code).
constexpr const char* kUiUri = "urn:tarvik:tarvikorvo:ui";
constexpr const char* kUiBinaryName = "tarvikorvo_ui.so";

constexpr uint32_t kParamPorts = kParamCountTarvikOrvo;
constexpr uint32_t kEnabledPort = kParamPorts;  // lv2:enabled: above 0 processes, 0 passes the input through
constexpr uint32_t kLatencyPort = kParamPorts + 1;
constexpr uint32_t kFirstAudioPort = kParamPorts + 2;

// channels is 1 (mono) or 2 (stereo): the inputs come first, then the outputs.
constexpr uint32_t AudioInPort(int channel) { return kFirstAudioPort + static_cast<uint32_t>(channel); }
constexpr uint32_t AudioOutPort(int channels, int channel) {
  return kFirstAudioPort + static_cast<uint32_t>(channels + channel);
}
constexpr uint32_t PortCount(int channels) { return kFirstAudioPort + 2 * static_cast<uint32_t>(channels); }

const char* PluginUri(int channels);

// The port symbol of a parameter: its name in lower case, every run of other characters turned into one
// underscore ("Dry/Wet" gives "dry_wet").
std::string PortSymbol(const PluginParam& param);

// Switches (boolean parameters) are toggles: a host value above 0 is on, anything else off.
bool IsToggle(const PluginParam& param);

// The normalised position a control port value stands for: toggles become 0 or 1, and the value becomes
// the parameter's position for it, which reaches the parameter exactly as a host's automation does.
double PortPosition(const PluginParam& param, float portValue);

}  // namespace orvo_lv2
