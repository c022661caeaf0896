// What the header of a WAV, RF64, W64 or AIFF file says about its sample data, read independently of
// libsndfile: that library quietly shortens the length of a file cut off before its data ends, so a
// truncated recording would otherwise read as a shorter whole one.
#pragma once

#include <cstdint>
#include <optional>

namespace orvo_cli {

struct DataChunk {
  int64_t offset = 0;            // of the first sample byte
  int64_t declaredBytes = 0;     // as the header gives it
  bool followedByChunks = true;  // the bytes after it, if any, read as further chunks
};

// The first data chunk of the file open on fd; nullopt when the file is none of those containers, has no
// data chunk, or declares its length unknown (a header written by a stream that could not seek back).
std::optional<DataChunk> FindDataChunk(int fd);

}  // namespace orvo_cli
