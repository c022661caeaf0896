// The demo's input: a short plucked-string guitar phrase made with the Karplus-Strong method from a fixed
// seed, so every run writes the same samples. A few single notes ring briefly, then a chord is left to
// decay, which is where the effect's sustain shows.
#pragma once

#include "host/cli/audio_file.h"

namespace orvo_cli {

constexpr int kDemoSampleRate = 44100;
constexpr double kDemoSeconds = 7.0;

// Mono, kDemoSampleRate, kDemoSeconds long, peak at -6 dBFS.
AudioData SynthesiseGuitarPhrase();

}  // namespace orvo_cli
