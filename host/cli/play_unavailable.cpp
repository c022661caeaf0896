// play on a system without JACK: the command is known, so its usage error says why it cannot run here.
#include "host/cli/cli_error.h"
#include "host/cli/commands.h"

namespace orvo_cli {

void RunPlay(const CommandLine&, const CliEnvironment&, std::ostream&, std::ostream&) {
  throw UsageError("play is not available on this platform (it plays through a JACK server)");
}

}  // namespace orvo_cli
