// The faint analog hiss: a 15-bit pseudo-random source and the scaling of its draws into noise.
#pragma once

#include <cstdint>

// A per-instance linear congruential generator giving integers in 0 ... 32767, the 15-bit range the noise
// scaling is built for. It is deterministic from a fixed default seed so that a render can be reproduced
// bit for bit and compared sample by sample; Seed() lets an owner decorrelate several instances. Keeping
// the state per instance (rather than a process-wide rand) also keeps instances from disturbing each other.
class HissGenerator {
 public:
  static constexpr uint32_t kDefaultSeed = 1;

  void Seed(uint32_t seed) { state = seed; }

  int Next() {
    state = state * 1103515245u + 12345u;
    return static_cast<int>((state >> 16) & 0x7FFFu);
  }

 private:
  uint32_t state = kDefaultSeed;
};

// Noise in -1.0 ... 1.0 for a draw r in 0 ... 32767. The steps are single precision on purpose: renders
// are compared bit for bit, so the rounding of each step is part of the sound.
inline double HissNoise(int r) {
  const float scaled = static_cast<float>(r) / 16383.5f;
  return static_cast<double>(static_cast<float>(static_cast<double>(scaled) - 1.0));
}
