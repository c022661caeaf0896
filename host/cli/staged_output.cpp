#include "host/cli/staged_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef _WIN32
#include <windows.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "host/cli/cli_error.h"

namespace OrvoCli {

namespace {

std::string Reason() { return std::strerror(errno); }

}  // namespace

StagedOutput::StagedOutput(std::string path) : finalPath(std::move(path)) {
  namespace fs = std::filesystem;
  if (finalPath.empty()) throw UsageError("the output path is empty");
  std::error_code ec;
  if (fs::is_directory(finalPath, ec)) {
    throw ProcessingError("cannot write '" + finalPath + "': it is a directory");
  }
  const fs::path target(finalPath);
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  std::string pattern = (folder / ("." + target.filename().string() + ".orvo-XXXXXX")).string();
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = mkstemp(name.data());
  if (fd < 0) throw ProcessingError("cannot write '" + finalPath + "': " + Reason());
#ifndef _WIN32
  // mkstemp makes the file private; give it the permissions a plain create would have.
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
#endif
  close(fd);
  tempPath = name.data();
}

StagedOutput::~StagedOutput() {
  if (!committed) std::remove(tempPath.c_str());
}

void StagedOutput::WriteBytes(std::string_view bytes) {
  std::ofstream out(tempPath, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) throw ProcessingError("cannot write '" + finalPath + "': " + Reason());
}

void StagedOutput::Commit() {
#ifdef _WIN32
  // rename does not replace an existing file on Windows; the system's move does, in one step.
  if (!MoveFileExA(tempPath.c_str(), finalPath.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    throw ProcessingError("cannot write '" + finalPath + "': error " + std::to_string(GetLastError()));
  }
#else
  if (std::rename(tempPath.c_str(), finalPath.c_str()) != 0) {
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

std::string ReadWholeFile(const std::string& path, const std::string& what) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    throw ProcessingError("cannot read " + what + " '" + path + "': it is a directory");
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ProcessingError("cannot read " + what + " '" + path + "': " + Reason());
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (in.bad()) throw ProcessingError("cannot read " + what + " '" + path + "': " + Reason());
  return bytes.str();
}

}  // namespace OrvoCli
