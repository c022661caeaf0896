// orvo-host: the substitute host's command line. main only gathers what it knows about the process and
// returns the status RunCli gives; everything else can be run in-process by the tests.

#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "host/cli/commands.h"

int main(int argc, char** argv) {
  orvo_cli::CliEnvironment env;
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  env.executableDir =
      ec ? std::filesystem::path(argv[0]).parent_path().string() : self.parent_path().string();
  env.stderrIsTerminal = isatty(STDERR_FILENO) == 1;
  const std::vector<std::string> args(argv + 1, argv + argc);
  return orvo_cli::RunCli(args, env, std::cout, std::cerr);
}
