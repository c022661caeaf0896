/*
 * Decides whether two of a command's file arguments name the same file, so that an output never
 * replaces an input or another output. Each named path becomes an Identity once. An existing file
 * is identified by stat's device and inode, or on Windows by its volume serial and file index. A
 * path that cannot be opened is identified by ResolvedPath instead. RefuseSharedFiles then
 * compares every pair whose roles MayShare forbids, and throws a UsageError on the first match.
 */
#include "host/cli/file_identity.h"

#include <sys/stat.h>
#ifdef _WIN32
#include <windows.h>
#endif

#include <cstdint>

#include "host/cli/cli_error.h"
#include "host/cli/staged_output.h"

namespace orvo_cli {

namespace {

// An existing file never equals a missing one. Two missing files match only when their resolved
// paths are equal. Unnamed paths get a default Identity, but their pairs are skipped before any
// comparison.
struct Identity {
  bool exists = false;
  uint64_t device = 0;
  uint64_t inode = 0;
  std::string resolved;

  bool operator==(const Identity& other) const {
    if (exists != other.exists) return false;
    return exists ? device == other.device && inode == other.inode : resolved == other.resolved;
  }
};

#ifdef _WIN32
// stat on Windows gives no file number; the system's file information has the volume and the file's index.
Identity IdentityOf(const std::string& path) {
  Identity identity;
  HANDLE file = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  BY_HANDLE_FILE_INFORMATION info{};
  if (file != INVALID_HANDLE_VALUE && GetFileInformationByHandle(file, &info)) {
    identity.exists = true;
    identity.device = info.dwVolumeSerialNumber;
    // The file index comes in two 32-bit halves; the high half goes into the top 32 bits.
    identity.inode = (uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
  } else {
    identity.resolved = ResolvedPath(path);
  }
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  return identity;
}
#else
Identity IdentityOf(const std::string& path) {
  Identity identity;
  struct stat status {};
  if (stat(path.c_str(), &status) == 0) {
    identity.exists = true;
    identity.device = status.st_dev;
    identity.inode = status.st_ino;
  } else {
    identity.resolved = ResolvedPath(path);
  }
  return identity;
}
#endif

// Two readers may always share a file. Once either side writes, the only pair allowed is
// --load-state with the state output, because that input is read whole before anything is written.
bool MayShare(FileRole a, FileRole b) {
  const bool aWrites = a == FileRole::kOutput || a == FileRole::kStateOutput;
  const bool bWrites = b == FileRole::kOutput || b == FileRole::kStateOutput;
  if (!aWrites && !bWrites) return true;
  return (a == FileRole::kStateInput && b == FileRole::kStateOutput) ||
         (a == FileRole::kStateOutput && b == FileRole::kStateInput);
}

}  // namespace

void RefuseSharedFiles(const std::vector<NamedFile>& files) {
  std::vector<Identity> identities;
  for (const NamedFile& file : files)
    identities.push_back(file.path.empty() ? Identity{} : IdentityOf(file.path));
  for (size_t i = 0; i < files.size(); ++i) {
    for (size_t j = i + 1; j < files.size(); ++j) {
      // Only pairs with i < j are visited, so each pair is tested once and the first offending
      // pair in argument order is the one reported.
      if (files[i].path.empty() || files[j].path.empty() || MayShare(files[i].role, files[j].role)) continue;
      if (!(identities[i] == identities[j])) continue;
      throw UsageError(files[i].label + " '" + files[i].path + "' and " + files[j].label + " '" +
                       files[j].path +
                       "' are the same file; an output must not replace an input or another output");
    }
  }
}

}  // namespace orvo_cli
