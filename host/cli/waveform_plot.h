// The demo's picture: the dry and the wet waveform one above the other, each with its level envelope,
// and both envelopes in dBFS on one axis below, so the effect's sustain can be seen at a glance.
// Drawn with cairo into a PNG.
#pragma once

#include <string>

#include "host/cli/audio_file.h"

namespace orvo_cli {

struct PlotText {
  std::string title;
  std::string subtitle;
};

constexpr int kPlotWidth = 1200;
constexpr int kPlotHeight = 800;

class StagedOutput;

// Writes the plot into a staged output, which the caller commits; dry and wet must have the same rate.
// Throws a processing CliError when the PNG cannot be written.
void PlotDryWet(StagedOutput& output, const AudioData& dry, const AudioData& wet, const PlotText& text);

}  // namespace orvo_cli
