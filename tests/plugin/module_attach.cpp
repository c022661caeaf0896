// The module is entered before any test runs, as the loader does on loading it: the pictures compiled into
// it are then registered under the recorded instance handle, where the editor layout finds them.
#include "aax/module_entry.h"

namespace {

const bool entered = [] {
  return DllMain(reinterpret_cast<HINSTANCE>(0x0dd0000), kDllProcessAttach, nullptr) == TRUE;
}();

}  // namespace
