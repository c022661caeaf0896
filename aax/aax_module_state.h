// Module-wide state: the number of live effect instances and editor bindings, which the unload query reports.
#pragma once

#include <atomic>
#include <cstdint>

inline std::atomic<int32_t>& AAX_LiveObjects() {
  static std::atomic<int32_t> count{0};
  return count;
}
