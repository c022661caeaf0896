// The factory presets: settings a guitarist reaches for, each naming every parameter's plain value. The
// LV2 bundle's description writes them as presets (ports and state document), and orvo-host applies them
// with --preset; both read this one table, which depends on nothing else, so any host front end can use it.
#pragma once

#include <array>
#include <string_view>

namespace factory_presets {

struct Setting {
  std::string_view param;  // the parameter's name
  double value;            // its plain value
};

struct Preset {
  std::string_view name;   // command-line name, and the last part of the preset's URI
  std::string_view label;  // what a host's preset menu shows
  std::array<Setting, 8> settings;
};

// Every preset leaves Bypass off; each sets all eight parameters, so applying one never depends on what
// was set before.
inline constexpr std::array<Preset, 6> kPresets = {{
    {"default",
     "Default",
     {{{"Level", 70},
       {"Attack", 50},
       {"Sustain", 50},
       {"Analog Saturation", 1},
       {"Analog Hiss", 1},
       {"Dry/Wet", 100},
       {"Bright Mod", 0},
       {"Bypass", 0}}}},
    {"clean-sustain",
     "Clean Sustain",
     {{{"Level", 65},
       {"Attack", 60},
       {"Sustain", 60},
       {"Analog Saturation", 0},
       {"Analog Hiss", 0},
       {"Dry/Wet", 100},
       {"Bright Mod", 0},
       {"Bypass", 0}}}},
    {"country-squash",
     "Country Squash",
     {{{"Level", 60},
       {"Attack", 85},
       {"Sustain", 80},
       {"Analog Saturation", 1},
       {"Analog Hiss", 0},
       {"Dry/Wet", 100},
       {"Bright Mod", 1},
       {"Bypass", 0}}}},
    {"lead",
     "Lead",
     {{{"Level", 75},
       {"Attack", 40},
       {"Sustain", 90},
       {"Analog Saturation", 1},
       {"Analog Hiss", 0},
       {"Dry/Wet", 100},
       {"Bright Mod", 0},
       {"Bypass", 0}}}},
    {"fat-bass",
     "Fat Bass",
     {{{"Level", 70},
       {"Attack", 20},
       {"Sustain", 55},
       {"Analog Saturation", 1},
       {"Analog Hiss", 0},
       {"Dry/Wet", 100},
       {"Bright Mod", 0},
       {"Bypass", 0}}}},
    {"subtle-glue",
     "Subtle Glue",
     {{{"Level", 70},
       {"Attack", 50},
       {"Sustain", 30},
       {"Analog Saturation", 0},
       {"Analog Hiss", 0},
       {"Dry/Wet", 50},
       {"Bright Mod", 0},
       {"Bypass", 0}}}},
}};

// The preset called `name`, or none.
constexpr const Preset* Find(std::string_view name) {
  for (const Preset& preset : kPresets)
    if (preset.name == name) return &preset;
  return nullptr;
}

}  // namespace factory_presets
