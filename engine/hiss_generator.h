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
    state = state * kMultiplier + kIncrement;
    return Draw(state);
  }

  // The next `count` draws, the same as `count` calls of Next. Four interleaved strides of the same
  // sequence (each advancing by four steps at once) keep the multiplications from waiting on each other.
  void Fill(int* draws, int count) {
    int i = 0;
    if (count >= 4) {
      uint32_t s[4];
      s[0] = state * kMultiplier + kIncrement;
      for (int l = 1; l < 4; ++l) s[l] = s[l - 1] * kMultiplier + kIncrement;
      for (;;) {
        for (int l = 0; l < 4; ++l) draws[i + l] = Draw(s[l]);
        i += 4;
        if (i + 4 > count) break;
        for (int l = 0; l < 4; ++l) s[l] = s[l] * kMultiplier4 + kIncrement4;
      }
      state = s[3];
    }
    for (; i < count; ++i) draws[i] = Next();
  }

 private:
  static constexpr uint32_t kMultiplier = 1103515245u;
  static constexpr uint32_t kIncrement = 12345u;
  // Four steps at once: s -> m^4 s + (m^3 + m^2 + m + 1) c, modulo 2^32.
  static constexpr uint32_t kMultiplier4 = kMultiplier * kMultiplier * kMultiplier * kMultiplier;
  static constexpr uint32_t kIncrement4 =
      (kMultiplier * kMultiplier * kMultiplier + kMultiplier * kMultiplier + kMultiplier + 1u) * kIncrement;

  static int Draw(uint32_t s) { return static_cast<int>((s >> 16) & 0x7FFFu); }

  uint32_t state = kDefaultSeed;
};

// Noise in -1.0 ... 1.0 for a draw r in 0 ... 32767. The steps are single precision on purpose: renders
// are compared bit for bit, so the rounding of each step is part of the sound.
inline double HissNoise(int r) {
  const float scaled = static_cast<float>(r) / 16383.5f;
  return static_cast<double>(static_cast<float>(static_cast<double>(scaled) - 1.0));
}
