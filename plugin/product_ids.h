// The product's identity, named once: the names, the four-character codes and the version that the
// plug-in base, the host's effect description and the saved state document carry.
#pragma once

#include <cstdint>

inline constexpr char kProductEffectName[] = "TarvikOrvo";
inline constexpr char kProductManufacturerName[] = "Tarvik";
// The identifier the host files the effect under.
inline constexpr char kProductEffectId[] = "com.Tarvik.aax.TarvikOrvo";
// Four-character codes: the effect (also the identifier of its state chunks) and its maker.
inline constexpr char kProductCode[] = "Orvo";
inline constexpr char kProductManufacturerCode[] = "TrVk";
// The channel layouts "inputs-outputs": a mono and a stereo component.
inline constexpr char kProductChannelLayouts[] = "1-1 2-2";

// Version 1.0.1: packed as major << 16 | minor << 8 | patch for the host, as "1.0.1" in the state document.
inline constexpr int kProductVersionMajor = 1;
inline constexpr int kProductVersionMinor = 0;
inline constexpr int kProductVersionPatch = 1;
static_assert(kProductVersionMajor < 10 && kProductVersionMinor < 10 && kProductVersionPatch < 10,
              "the version text has one digit per part");
inline constexpr int32_t kProductVersion =
    kProductVersionMajor << 16 | kProductVersionMinor << 8 | kProductVersionPatch;
inline constexpr char kProductVersionText[] = {
    '0' + kProductVersionMajor, '.', '0' + kProductVersionMinor, '.', '0' + kProductVersionPatch, '\0'};
