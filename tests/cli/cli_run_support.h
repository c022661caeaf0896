// Running orvo-host in the command-line tests: in-process through RunCli, or as the built program in a
// child process when what matters is the process itself (its standard output, its fresh C runtime).
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "host/cli/commands.h"
#include "tests/cli/cli_test_support.h"

namespace orvo_cli {

struct RunResult {
  int status = -1;
  std::string out;
  std::string err;
};

inline CliEnvironment TestEnvironment() {
  CliEnvironment env;
  env.executableDir = ORVO_BIN_DIR;
  return env;
}

inline RunResult RunInProcess(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  RunResult result;
  result.status = RunCli(args, TestEnvironment(), out, err);
  result.out = out.str();
  result.err = err.str();
  return result;
}

inline std::string ShellQuoted(const std::string& word) {
  std::string quoted = "'";
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Runs build/bin/orvo-host with args; its output streams go through files in dir.
inline RunResult RunProgram(const ScratchDir& dir, const std::vector<std::string>& args) {
  std::string command = ShellQuoted(std::string(ORVO_BIN_DIR) + "/orvo-host");
  for (const std::string& a : args) command += " " + ShellQuoted(a);
  command += " >" + ShellQuoted(dir / ".stdout") + " 2>" + ShellQuoted(dir / ".stderr");
  RunResult result;
  const int raw = std::system(command.c_str());
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  result.out = ReadWholeText(dir / ".stdout");
  result.err = ReadWholeText(dir / ".stderr");
  std::filesystem::remove(dir / ".stdout");
  std::filesystem::remove(dir / ".stderr");
  return result;
}

}  // namespace orvo_cli
