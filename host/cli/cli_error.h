// How orvo-host reports a failure: every layer below main throws a CliError, main prints its one-line
// message and returns its status. Nothing below main calls exit.
#pragma once

#include <stdexcept>
#include <string>

namespace orvo_cli {

enum ExitStatus {
  kExitOk = 0,
  kExitUsage = 1,       // the command line asks for something that cannot be done
  kExitProcessing = 2,  // a file, the module or the effect failed while doing it
};

class CliError : public std::runtime_error {
 public:
  CliError(ExitStatus status, const std::string& message) : std::runtime_error(message), status(status) {}
  ExitStatus Status() const { return status; }

 private:
  ExitStatus status;
};

inline CliError UsageError(const std::string& message) { return CliError(kExitUsage, message); }
inline CliError ProcessingError(const std::string& message) { return CliError(kExitProcessing, message); }

}  // namespace orvo_cli
