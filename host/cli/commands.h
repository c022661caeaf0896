// The orvo-host commands. Each writes its result and summary to out, the progress bar to err, and
// throws a CliError on failure; RunCli turns that into the one-line message and the exit status.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "host/cli/cli_args.h"
#include "host/cli/effect_session.h"

namespace orvo_cli {

void RunDescribe(const CommandLine& line, const CliEnvironment& env, std::ostream& out);
void RunParams(const CommandLine& line, const CliEnvironment& env, std::ostream& out);
void RunState(const CommandLine& line, const CliEnvironment& env, std::ostream& out);
void RunRender(const CommandLine& line, const CliEnvironment& env, std::ostream& out, std::ostream& err);
void RunDemo(const CommandLine& line, const CliEnvironment& env, std::ostream& out, std::ostream& err);
// Throws a processing CliError after the totals when any check failed.
void RunValidate(const CommandLine& line, const CliEnvironment& env, std::ostream& out);
void RunSnapshot(const CommandLine& line, const CliEnvironment& env, std::ostream& out);
// Runs until the window is closed or the process is interrupted (SIGINT, SIGTERM, SIGHUP).
void RunEdit(const CommandLine& line, const CliEnvironment& env, std::ostream& out);
// Plays live through the effect as a JACK client until interrupted (SIGINT, SIGTERM, SIGHUP), the editor
// window is closed or the server goes away (a processing error, after the state is saved).
void RunPlay(const CommandLine& line, const CliEnvironment& env, std::ostream& out, std::ostream& err);

// Lists the factory presets, one "NAME  LABEL" line each.
void RunPresets(std::ostream& out);

// Parses args (without the program name), runs the command and returns the exit status; a failure is
// reported as one line on err: "orvo-host: MESSAGE".
int RunCli(const std::vector<std::string>& args, const CliEnvironment& env, std::ostream& out,
           std::ostream& err);

}  // namespace orvo_cli
