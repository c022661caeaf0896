// X key symbols to virtual-key codes.
#pragma once

#include <cstdint>

namespace orvo_user {

// The virtual-key code for an X key symbol (as the unshifted column of the keyboard map gives it), 0 for a
// key this layer does not name.
uint32_t VirtualKeyFromKeysym(uint32_t keysym);

}  // namespace orvo_user
