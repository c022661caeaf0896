#pragma once
// An output file written beside its final path and renamed into place only when complete, so a failed
// command never leaves a half-written file behind.
//
// Lifecycle: the constructor creates the temporary file (".NAME.orvo-XXXXXX" in OUT's folder) and so
// proves early that OUT can be written; the caller writes to TempPath(); Commit() renames it to OUT.
// Destroying an uncommitted StagedOutput removes the temporary file.

#include <string>
#include <string_view>

namespace OrvoCli {

class StagedOutput {
 public:
  explicit StagedOutput(std::string finalPath);
  ~StagedOutput();
  StagedOutput(const StagedOutput&) = delete;
  StagedOutput& operator=(const StagedOutput&) = delete;

  const std::string& TempPath() const { return tempPath; }
  const std::string& FinalPath() const { return finalPath; }

  // Replaces the temporary file's contents with bytes.
  void WriteBytes(std::string_view bytes);
  // Moves the finished file to its final path; throws a processing CliError when that fails.
  void Commit();

 private:
  std::string finalPath;
  std::string tempPath;
  bool committed = false;
};

// Writes bytes to path through a StagedOutput.
void WriteFileAtomically(const std::string& path, std::string_view bytes);

// Reads a whole file; throws a processing CliError naming the file and the reason.
std::string ReadWholeFile(const std::string& path, const std::string& what);

}  // namespace OrvoCli
