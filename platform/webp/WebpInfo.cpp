#include "platform/webp/WebpInfo.h"

#include <unistd.h>
#include <webp/decode.h>

#include <algorithm>
#include <cstring>

#include "platform/core/Exceptions.h"

namespace velto {

namespace {

// The RIFF header (12 bytes) and the first chunk's header (8) with the frame header of a simple
// file's image (at most 10) or the whole VP8X chunk's payload (10).
constexpr int64_t kHeadBytes = 30;
// An EXIF block holds its Orientation in the first directory, near its start; beyond this, a
// large chunk (a long maker note, a thumbnail) is only read in part.
constexpr int64_t kExifBytesRead = int64_t(256) << 10;
// ANMF payload: frame offset, size, duration and flags before the frame's own chunks.
constexpr int64_t kFrameHeaderBytes = 16;

uint32_t LittleEndian32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

bool IsFourcc(const uint8_t* p, const char* fourcc) { return std::memcmp(p, fourcc, 4) == 0; }

// Reads a file's bytes where asked through a window of kWindowBytes: the chunk headers of an
// animation of small frames lie close together, and one read takes many of them, while a file of
// large chunks costs one read a chunk. A file is read by its descriptor: its stream would read a
// block ahead at every seek.
class WindowReader {
 public:
  explicit WindowReader(TStream& stream) : stream_(stream), file_(dynamic_cast<const TFileStream*>(&stream)) {}

  // count bytes at offset, or fewer when the stream ends first.
  int64_t ReadAt(int64_t offset, uint8_t* buffer, int64_t count) {
    if (count <= 0) return 0;  // an empty chunk has no bytes to copy, nor a buffer to copy them to
    if (count > kWindowBytes) return ReadDirect(offset, buffer, count);
    if (offset < windowStart_ || offset + count > windowStart_ + windowBytes_) {
      windowStart_ = offset;
      windowBytes_ = std::max<int64_t>(ReadDirect(offset, window_, kWindowBytes), 0);
    }
    const int64_t available = std::clamp<int64_t>(windowStart_ + windowBytes_ - offset, 0, count);
    std::memcpy(buffer, window_ + (offset - windowStart_), static_cast<size_t>(available));
    return available;
  }

 private:
  static constexpr int64_t kWindowBytes = 16 << 10;

  int64_t ReadDirect(int64_t offset, uint8_t* buffer, int64_t count) {
    if (file_) {
      const ssize_t got = ::pread(file_->Handle(), buffer, static_cast<size_t>(count), offset);
      return got < 0 ? 0 : got;
    }
    stream_.SetPosition(offset);
    return stream_.Read(buffer, count);
  }

  TStream& stream_;
  const TFileStream* file_;  // null for a stream of another kind
  uint8_t window_[kWindowBytes];
  int64_t windowStart_ = 0;
  int64_t windowBytes_ = 0;  // bytes of the window that hold the file
};

// The chunks of an extended file, from the one after VP8X to end: the frames of an animation,
// whether every image in it is coded without loss, and the orientation its EXIF chunk gives.
// Only chunk headers are read (and the EXIF chunk); a chunk cut short ends the walk, leaving the
// error to the decoder.
void ReadExtendedChunks(WindowReader& file, int64_t position, int64_t end, PictureInfo& info) {
  int frames = 0;
  bool anyImage = false, allLossless = true;
  uint8_t header[kFrameHeaderBytes + 8];
  while (position <= end - 8 && file.ReadAt(position, header, 8) == 8) {
    const int64_t size = LittleEndian32(header + 4);
    const int64_t payload = position + 8;
    if (IsFourcc(header, "ANMF")) {
      ++frames;
      // The frame's first chunk tells its coding: VP8L, or ALPH / VP8 for a lossy one.
      if (file.ReadAt(payload, header, sizeof header) == int64_t(sizeof header)) {
        anyImage = true;
        allLossless = allLossless && IsFourcc(header + kFrameHeaderBytes, "VP8L");
      }
    } else if (IsFourcc(header, "VP8L") || IsFourcc(header, "VP8 ") || IsFourcc(header, "ALPH")) {
      anyImage = true;
      allLossless = allLossless && IsFourcc(header, "VP8L");
    } else if (IsFourcc(header, "EXIF")) {
      const int64_t count = std::min({size, kExifBytesRead, end - payload});
      std::vector<uint8_t> exif(static_cast<size_t>(std::max<int64_t>(count, 0)));
      exif.resize(static_cast<size_t>(std::max<int64_t>(file.ReadAt(payload, exif.data(), count), 0)));
      info.orientation = PictureMetadata{TiffBlockOf(exif), {}, {}}.Orientation();
    }
    position = payload + size + (size & 1);  // chunks are padded to an even size
  }
  info.frames = std::max(frames, 1);
  info.lossless = anyImage && allLossless;
}

}  // namespace

std::optional<WebpHeader> ReadWebpHeader(TStream& stream) {
  const int64_t start = stream.Position();
  const int64_t fileEnd = stream.Size();
  WindowReader file(stream);
  uint8_t head[kHeadBytes];
  const int64_t got = file.ReadAt(start, head, kHeadBytes);
  if (got < 20 || !IsFourcc(head, "RIFF") || !IsFourcc(head + 8, "WEBP")) return std::nullopt;
  WebPBitstreamFeatures features;
  const VP8StatusCode status = WebPGetFeatures(head, static_cast<size_t>(got), &features);
  if (status != VP8_STATUS_OK) return std::nullopt;

  WebpHeader header;
  header.animation = features.has_animation;
  PictureInfo& info = header.info;
  info.width = features.width;
  info.height = features.height;
  info.kind = features.has_alpha ? PixelKind::Rgba : PixelKind::Rgb;
  if (IsFourcc(head + 12, "VP8X")) {
    const int64_t riffEnd = start + 8 + int64_t(LittleEndian32(head + 4));
    const int64_t vp8xSize = LittleEndian32(head + 16);
    const int64_t vp8xEnd = start + 12 + 8 + vp8xSize + (vp8xSize & 1);
    ReadExtendedChunks(file, vp8xEnd, std::min(fileEnd, riffEnd), info);
  } else {
    info.lossless = features.format == 2;  // VP8L
  }
  return header;
}

std::optional<PictureInfo> ReadWebpInfo(const std::string& path) {
  try {
    TFileStream stream(path, TFileMode::fmOpenRead);
    if (std::optional<WebpHeader> header = ReadWebpHeader(stream)) return header->info;
    return std::nullopt;
  } catch (const EStreamError&) {
    return std::nullopt;
  }
}

}  // namespace velto
