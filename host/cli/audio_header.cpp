#include "host/cli/audio_header.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace orvo_cli {

namespace {

// A length written as all ones means "unknown" by writers that could not seek back to fill it in.
constexpr uint64_t kUnknown32 = 0xFFFFFFFFu;

struct Reader {
  int fd;
  int64_t fileBytes;

  bool At(int64_t offset, void* bytes, size_t count) const {
    if (offset < 0 || offset + static_cast<int64_t>(count) > fileBytes) return false;
#ifdef _WIN32
    // No positioned read: seek, read, and seek back, since the sound file library reads on from where it was.
    const int64_t was = _lseeki64(fd, 0, SEEK_CUR);
    const bool read = _lseeki64(fd, offset, SEEK_SET) == offset &&
                      ::read(fd, bytes, static_cast<unsigned>(count)) == static_cast<int>(count);
    return _lseeki64(fd, was, SEEK_SET) == was && read;
#else
    return pread(fd, bytes, count, offset) == static_cast<ssize_t>(count);
#endif
  }
};

uint64_t Little(const unsigned char* b, int count) {
  uint64_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = value << 8 | b[i];
  return value;
}

uint64_t Big(const unsigned char* b, int count) {
  uint64_t value = 0;
  for (int i = 0; i < count; ++i) value = value << 8 | b[i];
  return value;
}

bool IsFourCc(const unsigned char* id) {
  for (int i = 0; i < 4; ++i) {
    if (id[i] < 0x20 || id[i] > 0x7E) return false;
  }
  return true;
}

// Layout of one container's chunks: header size, where the size field sits, how sizes are read, padding.
struct ChunkLayout {
  int headerBytes;  // id and size
  int sizeOffset;
  int sizeBytes;
  bool bigEndian;
  bool sizeIncludesHeader;
  int align;
};

constexpr ChunkLayout kRiff{8, 4, 4, false, false, 2};
constexpr ChunkLayout kAiff{8, 4, 4, true, false, 2};
constexpr ChunkLayout kWave64{24, 16, 8, false, true, 8};

// Whether the bytes from offset to the end read as whole chunks with printable names.
bool ChunksTo(const Reader& file, int64_t offset, const ChunkLayout& layout) {
  unsigned char header[24];
  while (offset < file.fileBytes) {
    if (!file.At(offset, header, static_cast<size_t>(layout.headerBytes)) || !IsFourCc(header)) return false;
    const unsigned char* size = header + layout.sizeOffset;
    int64_t body =
        static_cast<int64_t>(layout.bigEndian ? Big(size, layout.sizeBytes) : Little(size, layout.sizeBytes));
    if (layout.sizeIncludesHeader) body -= layout.headerBytes;
    if (body < 0 || body > file.fileBytes - offset - layout.headerBytes) return false;
    offset += layout.headerBytes + body;
    offset += (layout.align - offset % layout.align) % layout.align;
  }
  return true;
}

std::optional<DataChunk> Walk(const Reader& file, int64_t offset, const ChunkLayout& layout, bool aiff,
                              uint64_t rf64DataBytes) {
  unsigned char header[24];
  while (file.At(offset, header, static_cast<size_t>(layout.headerBytes))) {
    const unsigned char* size = header + layout.sizeOffset;
    uint64_t body = layout.bigEndian ? Big(size, layout.sizeBytes) : Little(size, layout.sizeBytes);
    if (layout.sizeIncludesHeader) body = body < 24 ? 0 : body - 24;
    const bool isData = std::memcmp(header, aiff ? "SSND" : "data", 4) == 0;
    if (isData) {
      DataChunk data;
      data.offset = offset + layout.headerBytes;
      if (rf64DataBytes > 0 && body == kUnknown32) body = rf64DataBytes;
      if (layout.sizeBytes == 4 && body == kUnknown32) return std::nullopt;
      if (aiff) {
        // SSND starts with an offset to the first sample and a block size.
        unsigned char lead[8];
        if (body < 8 || !file.At(data.offset, lead, sizeof lead)) return std::nullopt;
        const uint64_t skip = Big(lead, 4);
        if (skip > body - 8) return std::nullopt;
        data.offset += 8 + static_cast<int64_t>(skip);
        body -= 8 + skip;
      }
      data.declaredBytes = static_cast<int64_t>(body);
      if (body == 0) data.followedByChunks = ChunksTo(file, data.offset, layout);
      return data;
    }
    if (body > static_cast<uint64_t>(file.fileBytes)) return std::nullopt;
    offset += layout.headerBytes + static_cast<int64_t>(body);
    offset += (layout.align - offset % layout.align) % layout.align;
  }
  return std::nullopt;
}

}  // namespace

std::optional<DataChunk> FindDataChunk(int fd) {
  struct stat status {};
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  const Reader file{fd, status.st_size};
  unsigned char head[40];
  if (!file.At(0, head, 16)) return std::nullopt;
  if (std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WAVE", 4) == 0) {
    return Walk(file, 12, kRiff, false, 0);
  }
  if (std::memcmp(head, "RF64", 4) == 0 && std::memcmp(head + 8, "WAVE", 4) == 0) {
    // The ds64 chunk, first after the header, holds the 64-bit data size.
    if (!file.At(12, head, 28) || std::memcmp(head, "ds64", 4) != 0) return std::nullopt;
    return Walk(file, 12, kRiff, false, Little(head + 16, 8));
  }
  if (std::memcmp(head, "FORM", 4) == 0 &&
      (std::memcmp(head + 8, "AIFF", 4) == 0 || std::memcmp(head + 8, "AIFC", 4) == 0)) {
    return Walk(file, 12, kAiff, true, 0);
  }
  if (std::memcmp(head, "riff", 4) == 0) {
    if (!file.At(24, head, 16) || std::memcmp(head, "wave", 4) != 0) return std::nullopt;
    return Walk(file, 40, kWave64, false, 0);
  }
  return std::nullopt;
}

}  // namespace orvo_cli
