/*
 * Re-prepares the play command's effect after a server change, and builds a new instance only when
 * the sample rate differs.
 */
#include "host/cli/play_prepare.h"

#include "host/cli/effect_session.h"

namespace OrvoCli {

std::unique_ptr<orvo_host::EffectInstance> PrepareForServer(PlayJackClient& client, orvo_host::Module& module,
                                                            int inputs, orvo_host::EffectInstance& effect) {
  // The effect's rate is truncated to int for the comparison, so 48000.0 matches a 48000 Hz server
  // and the same instance is kept.
  if (client.ServerRate() == static_cast<int>(effect.SampleRate())) {
    client.Prepare(effect);
    return nullptr;
  }
  auto fresh = CreateEffect(module, inputs, client.ServerRate());
  fresh->LoadState(SavedState(effect));
  client.Prepare(*fresh);
  return fresh;
}

}  // namespace OrvoCli
