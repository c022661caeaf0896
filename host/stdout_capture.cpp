#include "host/stdout_capture.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace orvo_host {

StdoutCapture::StdoutCapture(bool enabled) {
  if (!enabled) return;
  char path[] = "/tmp/orvo-host-stdout-XXXXXX";
  file_ = mkstemp(path);
  if (file_ >= 0) unlink(path);
}

StdoutCapture::~StdoutCapture() {
  if (saved_ >= 0) End();
  if (file_ >= 0) close(file_);
}

void StdoutCapture::Begin() {
  if (file_ < 0 || saved_ >= 0) return;
  std::fflush(stdout);
  saved_ = dup(STDOUT_FILENO);
  if (saved_ < 0) return;
  dup2(file_, STDOUT_FILENO);
}

std::string StdoutCapture::End() {
  if (file_ < 0 || saved_ < 0) return std::string();
  std::fflush(stdout);
  dup2(saved_, STDOUT_FILENO);
  close(saved_);
  saved_ = -1;
  return TakeText();
}

std::string StdoutCapture::Collect() {
  if (file_ < 0 || saved_ < 0) return std::string();
  std::fflush(stdout);
  return TakeText();
}

// Reads the private file and empties it; standard output, when still redirected, shares its offset, so
// the next line lands at the start again.
std::string StdoutCapture::TakeText() {
  std::string text;
  char buffer[4096];
  lseek(file_, 0, SEEK_SET);
  for (ssize_t n; (n = read(file_, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
  lseek(file_, 0, SEEK_SET);
  if (ftruncate(file_, 0) != 0) text.clear();
  return text;
}

}  // namespace orvo_host
