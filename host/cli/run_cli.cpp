/*
 * Parses the arguments, runs the one command they name, and turns every outcome into an exit
 * status. Success requires that standard output also flushes. A CliError yields its own status,
 * and any other standard exception yields the processing status.
 */
#include <exception>

#include "host/cli/cli_error.h"
#include "host/cli/commands.h"

namespace orvo_cli {

int RunCli(const std::vector<std::string>& args, const CliEnvironment& env, std::ostream& out,
           std::ostream& err) {
  try {
    const CommandLine line = ParseCommandLine(args);
    switch (line.command) {
      case CommandKind::kHelp:
        out << UsageText();
        break;
      case CommandKind::kDescribe:
        RunDescribe(line, env, out);
        break;
      case CommandKind::kParams:
        RunParams(line, env, out);
        break;
      case CommandKind::kRender:
        RunRender(line, env, out, err);
        break;
      case CommandKind::kState:
        RunState(line, env, out);
        break;
      case CommandKind::kDemo:
        RunDemo(line, env, out, err);
        break;
      case CommandKind::kValidate:
        RunValidate(line, env, out);
        break;
      case CommandKind::kSnapshot:
        RunSnapshot(line, env, out);
        break;
      case CommandKind::kEdit:
        RunEdit(line, env, out);
        break;
      case CommandKind::kPlay:
        RunPlay(line, env, out, err);
        break;
      case CommandKind::kPresets:
        RunPresets(out);
        break;
    }
    // A result that could not be written (a full disk, a closed descriptor) is no success.
    if (!out.flush()) throw ProcessingError("cannot write the result to standard output");
    return kExitOk;
  } catch (const CliError& e) {
    err << "orvo-host: " << e.what() << "\n";
    return e.Status();
  } catch (const std::exception& e) {
    err << "orvo-host: " << e.what() << "\n";
    return kExitProcessing;
  }
}

}  // namespace orvo_cli
