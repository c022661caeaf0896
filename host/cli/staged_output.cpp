#include "host/cli/staged_output.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef _WIN32
#include <windows.h>
#endif

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <vector>

#include "host/cli/cli_error.h"
#include "host/cli/file_flags.h"

namespace orvo_cli {

namespace {

std::string Reason() { return std::strerror(errno); }

// The temporaries that exist, for the signal handler to remove. It may run at any moment, so it reads only
// fixed arrays: a slot's path is complete before the slot is marked used.
constexpr int kCleanupSlots = 8;
#ifdef _WIN32
constexpr int kCleanupSignals[] = {SIGINT, SIGTERM};  // Windows raises no SIGHUP
using SignalAction = void (*)(int);
#else
constexpr int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP};
using SignalAction = struct sigaction;
#endif
char cleanupPaths[kCleanupSlots][PATH_MAX];
volatile std::sig_atomic_t cleanupUsed[kCleanupSlots];
int cleanupCount = 0;
SignalAction previousActions[std::size(kCleanupSignals)];

void RemoveTemporariesAndExit(int signal) {
  for (int i = 0; i < kCleanupSlots; ++i) {
    if (cleanupUsed[i]) unlink(cleanupPaths[i]);
  }
  _exit(128 + signal);
}

int AddCleanup(const std::string& path) {
  if (path.size() >= PATH_MAX) return -1;
  for (int slot = 0; slot < kCleanupSlots; ++slot) {
    if (cleanupUsed[slot]) continue;
    std::memcpy(cleanupPaths[slot], path.c_str(), path.size() + 1);
    cleanupUsed[slot] = 1;
    if (cleanupCount++ == 0) {
#ifdef _WIN32
      for (size_t i = 0; i < std::size(kCleanupSignals); ++i) {
        previousActions[i] = std::signal(kCleanupSignals[i], RemoveTemporariesAndExit);
      }
#else
      struct sigaction action {};
      action.sa_handler = RemoveTemporariesAndExit;
      sigemptyset(&action.sa_mask);
      for (int s : kCleanupSignals) sigaddset(&action.sa_mask, s);
      for (size_t i = 0; i < std::size(kCleanupSignals); ++i) {
        sigaction(kCleanupSignals[i], &action, &previousActions[i]);
      }
#endif
    }
    return slot;
  }
  return -1;
}

void DropCleanup(int slot) {
  if (slot < 0) return;
  cleanupUsed[slot] = 0;
  if (--cleanupCount == 0) {
    for (size_t i = 0; i < std::size(kCleanupSignals); ++i) {
#ifdef _WIN32
      std::signal(kCleanupSignals[i], previousActions[i]);
#else
      sigaction(kCleanupSignals[i], &previousActions[i], nullptr);
#endif
    }
  }
}

// path with every symbolic link on its last component followed, also when the last link points at a
// name that does not exist yet.
std::string FollowLinks(const std::string& path) {
#ifdef _WIN32
  return path;  // the files a user names on Windows are not symbolic links
#else
  namespace fs = std::filesystem;
  std::string current = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat status {};
    if (lstat(current.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return current;
    std::vector<char> target(static_cast<size_t>(status.st_size > 0 ? status.st_size : PATH_MAX) + 1);
    const ssize_t length = readlink(current.c_str(), target.data(), target.size());
    if (length < 0 || static_cast<size_t>(length) >= target.size()) return current;
    const fs::path next(std::string(target.data(), static_cast<size_t>(length)));
    current = next.is_absolute() ? next.string() : (fs::path(current).parent_path() / next).string();
  }
  throw ProcessingError("cannot write '" + path + "': " + std::strerror(ELOOP));
#endif
}

void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t done = write(fd, bytes.data(), bytes.size());
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) throw errno;
    bytes.remove_prefix(static_cast<size_t>(done));
  }
}

}  // namespace

StagedOutput::StagedOutput(std::string path) : finalPath(std::move(path)) {
  namespace fs = std::filesystem;
  if (finalPath.empty()) throw UsageError("the output path is empty");
  struct stat existing {};
  const bool exists = stat(finalPath.c_str(), &existing) == 0;
  if (!exists && errno != ENOENT) throw ProcessingError("cannot write '" + finalPath + "': " + Reason());
  if (exists && S_ISDIR(existing.st_mode)) {
    throw ProcessingError("cannot write '" + finalPath + "': it is a directory");
  }
  if (exists && !S_ISREG(existing.st_mode)) {
    // A device or FIFO is written into, never replaced; its permission is checked now, as staging would.
    if (access(finalPath.c_str(), W_OK) != 0) {
      throw ProcessingError("cannot write '" + finalPath + "': " + Reason());
    }
    return;
  }
  targetPath = FollowLinks(finalPath);
  const fs::path target(targetPath);
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  std::string pattern = (folder / ".orvo-XXXXXX").string();
  const int fd = mkstemp(pattern.data());
  if (fd < 0) throw ProcessingError("cannot write '" + finalPath + "': " + Reason());
#ifndef _WIN32  // Windows files have no mode bits or owner of this kind
  if (exists) {
    // The replacement keeps the replaced file's permissions and, where allowed, its owner.
    fchmod(fd, existing.st_mode & 07777);
    const bool ownerKept = fchown(fd, existing.st_uid, existing.st_gid) == 0;
    static_cast<void>(ownerKept);  // without the right to give files away, the replacement becomes ours
  } else {
    // mkstemp makes the file private; give it the permissions a plain create would have.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
  }
#endif
  close(fd);
  tempPath = pattern;
  cleanupSlot = AddCleanup(tempPath);
}

StagedOutput::~StagedOutput() {
  if (!committed && !tempPath.empty()) unlink(tempPath.c_str());
  DropCleanup(cleanupSlot);
}

void StagedOutput::WriteBytes(std::string_view bytes) {
  if (InPlace()) {
    inPlaceBytes.assign(bytes);
    return;
  }
  const int fd = open(tempPath.c_str(), O_WRONLY | O_TRUNC | kFileFlags);
  if (fd < 0) throw ProcessingError("cannot write '" + finalPath + "': " + Reason());
  try {
    WriteAll(fd, bytes);
  } catch (int error) {
    close(fd);
    throw ProcessingError("cannot write '" + finalPath + "': " + std::strerror(error));
  }
  if (close(fd) != 0) throw ProcessingError("cannot write '" + finalPath + "': " + Reason());
}

void StagedOutput::Commit() {
  if (InPlace()) {
    const int fd = open(finalPath.c_str(), O_WRONLY | kFileFlags);
    if (fd < 0) throw ProcessingError("cannot write '" + finalPath + "': " + Reason());
    try {
      WriteAll(fd, inPlaceBytes);
    } catch (int error) {
      close(fd);
      throw ProcessingError("cannot write '" + finalPath + "': " + std::strerror(error));
    }
    close(fd);
    committed = true;
    return;
  }
#ifdef _WIN32
  // rename does not replace an existing file on Windows; the system's move does, in one step.
  if (!MoveFileExA(tempPath.c_str(), targetPath.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    throw ProcessingError("cannot write '" + finalPath + "': error " + std::to_string(GetLastError()));
  }
#else
  if (std::rename(tempPath.c_str(), targetPath.c_str()) != 0) {
    throw ProcessingError("cannot write '" + finalPath + "': " + Reason());
  }
#endif
  committed = true;
}

void WriteFileAtomically(const std::string& path, std::string_view bytes) {
  StagedOutput output(path);
  output.WriteBytes(bytes);
  output.Commit();
}

std::string ResolvedPath(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path resolved =
      std::filesystem::weakly_canonical(std::filesystem::absolute(FollowLinks(path), ec), ec);
  return ec ? path : resolved.string();
}

std::string ReadWholeFile(const std::string& path, const std::string& what, size_t maxBytes) {
  const std::string name = what + " '" + path + "'";
  const int fd = open(path.c_str(), O_RDONLY | kFileFlags);
  if (fd < 0) throw ProcessingError("cannot read " + name + ": " + Reason());
  struct stat status {};
  if (fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
    close(fd);
    throw ProcessingError("cannot read " + name + ": it is a directory");
  }
  // Reading stops one byte past the limit, so an endless source (/dev/zero) is refused as soon as it passes.
  std::string bytes;
  char buffer[65536];
  while (bytes.size() <= maxBytes) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      const int error = errno;
      close(fd);
      throw ProcessingError("cannot read " + name + ": " + std::strerror(error));
    }
    if (got == 0) break;
    bytes.append(buffer, static_cast<size_t>(got));
  }
  close(fd);
  if (bytes.size() > maxBytes) {
    throw ProcessingError("cannot read " + name + ": it is larger than " + std::to_string(maxBytes >> 20) +
                          " MiB");
  }
  return bytes;
}

}  // namespace orvo_cli
