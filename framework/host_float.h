// The single-precision sample a double-precision one becomes where audio leaves for a host.
#pragma once

#include <bit>
#include <cstdint>

// Values below the smallest normal float (1.18e-38, about -758 dBFS) become zero of the same sign: a
// subnormal sample costs the host and every plug-in after this one a slow path on each operation that
// touches it. Every other value, zeros included, converts exactly as a plain cast does.
inline float ToHostFloat(double sample) {
  const float narrowed = static_cast<float>(sample);
  const uint32_t bits = std::bit_cast<uint32_t>(narrowed);
  constexpr uint32_t kExponent = 0x7F800000u, kSign = 0x80000000u;
  return std::bit_cast<float>((bits & kExponent) == 0 ? bits & kSign : bits);
}
