// Small helpers shared by the command-line tests: a scratch folder per test, file listings, and audio
// files made without orvo-host.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/cli/audio_file.h"
#include "host/cli/cli_error.h"

namespace orvo_cli {

class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "orvo-cli-XXXXXX").string();
#ifdef _WIN32  // no mkdtemp: a unique name, then the folder
    path = _mktemp(pattern.data());
    std::filesystem::create_directory(path);
#else
    path = mkdtemp(pattern.data());
#endif
  }
  ~ScratchDir() { std::filesystem::remove_all(path); }
  std::string operator/(const std::string& name) const { return (path / name).string(); }
  // Every entry's name, hidden temporaries included, so leftovers show up.
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path)) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }

  std::filesystem::path path;
};

inline void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

inline std::string ReadWholeText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs action, which must throw a CliError of that status whose one-line message contains part.
template <typename Action>
void ExpectCliError(Action&& action, ExitStatus status, const std::string& part) {
  try {
    action();
    ADD_FAILURE() << "accepted; expected an error containing: " << part;
  } catch (const CliError& e) {
    EXPECT_EQ(e.Status(), status) << e.what();
    EXPECT_THAT(e.what(), ::testing::HasSubstr(part));
    EXPECT_EQ(std::string(e.what()).find('\n'), std::string::npos) << "one line: " << e.what();
  }
}

// A sine of frames x channels interleaved samples at 0.9 of full scale.
inline AudioData TestTone(int channels, int rate, int frames) {
  AudioData audio;
  audio.channels = channels;
  audio.sampleRate = rate;
  for (int i = 0; i < frames * channels; ++i) audio.samples.push_back(0.9f * std::sin(0.01f * i));
  return audio;
}

// Writes 100 frames with libsndfile directly, for files orvo-host itself would never write.
inline void WriteWithSndfile(const std::string& path, int format, int channels, int rate) {
  SF_INFO info{};
  info.format = format;
  info.channels = channels;
  info.samplerate = rate;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!file) return;  // the reading side then reports the missing file
  std::vector<float> frames(100 * channels, 0.25f);
  sf_writef_float(file, frames.data(), 100);
  sf_close(file);
}

}  // namespace orvo_cli
