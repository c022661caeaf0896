// Whether a command's files are distinct: an output that names an input, or another output, would replace
// what the command reads or what it has just written.
#pragma once

#include <string>
#include <vector>

namespace orvo_cli {

enum class FileRole {
  kInput,
  kOutput,
  kStateInput,   // --load-state
  kStateOutput,  // read whole before anything is written, so it may name kStateInput's file
};

struct NamedFile {
  std::string label;  // how the command line gave it: "OUT", "--save-state"
  std::string path;   // empty: not given
  FileRole role;
};

// Existing files are compared by device and inode (so links and other spellings are seen through), new
// ones by their path with symbolic links followed. Throws a usage CliError naming the first pair that
// shares a file where one of them is an output.
void RefuseSharedFiles(const std::vector<NamedFile>& files);

}  // namespace orvo_cli
