// An output file written beside its final path and renamed into place only when complete, so a failed
// command never leaves a half-written file behind.
//
// Lifecycle: the constructor creates the temporary file (".orvo-XXXXXX" in the target's folder, short so
// that any name the folder can hold can be staged) and so proves early that the output can be written; the
// caller writes to TempPath(); Commit() renames it over the target.
// The target is what the path names once symbolic links are followed, so a link keeps pointing at the
// replaced file; a file replaced keeps its permissions (and owner, where the process may set it). A path
// naming something other than a regular file (a device, a FIFO, /dev/stdout) is never replaced: its
// bytes are written into it in place at Commit().
// Destroying an uncommitted StagedOutput removes the temporary file, and so does SIGINT, SIGTERM or SIGHUP
// while one exists: the process then exits with status 128 + the signal's number.
#pragma once

#include <string>
#include <string_view>

namespace orvo_cli {

class StagedOutput {
 public:
  explicit StagedOutput(std::string finalPath);
  ~StagedOutput();
  StagedOutput(const StagedOutput&) = delete;
  StagedOutput& operator=(const StagedOutput&) = delete;

  // Empty when the output is written in place.
  const std::string& TempPath() const { return tempPath; }
  const std::string& FinalPath() const { return finalPath; }
  bool InPlace() const { return tempPath.empty(); }

  // Replaces the output's contents with bytes (in place: when committed).
  void WriteBytes(std::string_view bytes);
  // Moves the finished file to its final path; throws a processing CliError when that fails.
  void Commit();

 private:
  std::string finalPath;
  std::string targetPath;  // finalPath with its symbolic links followed
  std::string tempPath;
  std::string inPlaceBytes;
  int cleanupSlot = -1;
  bool committed = false;
};

// Writes bytes to path through a StagedOutput.
void WriteFileAtomically(const std::string& path, std::string_view bytes);

// Where a new or existing file at path is, with symbolic links followed (for comparing outputs); throws a
// processing CliError when the links cannot be followed.
std::string ResolvedPath(const std::string& path);

// Reads a whole file of at most maxBytes; throws a processing CliError naming the file and the reason.
std::string ReadWholeFile(const std::string& path, const std::string& what, size_t maxBytes);

}  // namespace orvo_cli
