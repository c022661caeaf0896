#pragma once
// The play command's answer to a server that changed its period or rate, on the interface thread while
// the callback stays silent: the effect is prepared again outside the callback.

#include <memory>

#include "host/cli/play_jack_client.h"
#include "host/orvo_host.h"

namespace OrvoCli {

// Only while client.NeedsPrepare(). A new period: effect is prepared for it, and nullptr returned. A new
// rate: a new instance of module at that rate takes over effect's state, is prepared and returned; from
// then on the callback renders through it, and effect (with any editor on it) may go.
std::unique_ptr<orvo_host::EffectInstance> PrepareForServer(PlayJackClient& client, orvo_host::Module& module,
                                                            int inputs, orvo_host::EffectInstance& effect);

}  // namespace OrvoCli
