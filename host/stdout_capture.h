// Keeps what a module writes to standard output away from the host's own output: while a capture is
// active, file descriptor 1 points at a private temporary file whose text is collected afterwards.
#pragma once

#include <string>

namespace orvo_host {

class StdoutCapture {
 public:
  // A disabled capture (verbose) lets the module's lines through and collects nothing.
  explicit StdoutCapture(bool enabled);
  ~StdoutCapture();
  StdoutCapture(const StdoutCapture&) = delete;
  StdoutCapture& operator=(const StdoutCapture&) = delete;

  bool Enabled() const { return file_ >= 0; }

  // Redirects standard output until the matching End, which returns the text written meanwhile.
  void Begin();
  std::string End();
  // The text written since Begin or the last Collect, leaving standard output redirected: a long run
  // collects now and then, so the private file stays small however many lines the module writes.
  std::string Collect();

  bool Active() const { return saved_ >= 0; }

  // Scope guard around one call into the module. Inside a capture that is already active (a longer run)
  // it leaves that capture alone, and the call's text goes to the run.
  class Scope {
   public:
    Scope(StdoutCapture& capture, std::string& text)
        : capture_(capture), text_(text), owns_(!capture.Active()) {
      if (owns_) capture_.Begin();
    }
    ~Scope() {
      if (owns_) text_ = capture_.End();
    }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    StdoutCapture& capture_;
    std::string& text_;
    bool owns_;
  };

 private:
  std::string TakeText();

  int file_ = -1;
  int saved_ = -1;
};

}  // namespace orvo_host
