#include "app/formats/PictureHeader.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <vector>

#include "gif/GIFHeader.h"
#include "platform/bmp/BmpHeaders.h"
#include "platform/core/Streams.h"
#include "platform/jpeg/JpegCodec.h"
#include "platform/jpeg/Orientation.h"
#include "platform/metadata/JpegMetadata.h"

namespace velto {

PictureHeader PictureHeader::Upright(bool honourPhotoMetadata) const {
  if (honourPhotoMetadata && OrientationSwapsSides(orientation)) return {height, width, orientation};
  return *this;
}

namespace {

// Up to count more bytes of the stream appended to bytes; false when it had
// none left.
bool ReadMore(TStream& stream, std::vector<uint8_t>& bytes, size_t count) {
  const size_t had = bytes.size();
  bytes.resize(had + count);
  const int64_t got = stream.Read(bytes.data() + had, static_cast<int64_t>(count));
  bytes.resize(had + static_cast<size_t>(std::max<int64_t>(got, 0)));
  return bytes.size() > had;
}

// The frame header lies after the metadata segments, which a camera fills with
// up to a few hundred kilobytes (EXIF with its thumbnail, colour profile, maker
// data): the first 64 KiB are read, and the read doubles while libjpeg runs out
// of data inside a header it has accepted so far, up to kMaxHeaderBytes. A file
// it refuses for anything else is refused at once, so that a large file that
// is no JPEG costs one read; the cap bounds one that keeps announcing segments.
std::optional<PictureHeader> JpegHeaderOf(TStream& stream) {
  constexpr size_t kFirstRead = 64 * 1024;
  // Far above the metadata of any camera or editor, far below what would stall
  // the window's size panel.
  constexpr size_t kMaxHeaderBytes = 16 * 1024 * 1024;
  std::vector<uint8_t> bytes;
  bool more = ReadMore(stream, bytes, kFirstRead);
  for (;;) {
    jpeg::HeaderReader reader;
    jpeg::HeaderInfo info;
    const jpeg::Status status = reader.Read(bytes.data(), bytes.size(), info);
    if (status.ok) {
      JpegMetadata metadata;
      for (jpeg::MarkerView marker; reader.NextMarker(marker);)
        if (marker.marker == kMarkerApp1) metadata.Add(kMarkerApp1, {marker.data, marker.size});
      return PictureHeader{info.width, info.height, metadata.Orientation()};
    }
    if (!status.dataEnded || !more || bytes.size() >= kMaxHeaderBytes) return std::nullopt;
    more = ReadMore(stream, bytes, std::min(bytes.size(), kMaxHeaderBytes - bytes.size()));
  }
}

std::optional<PictureHeader> GifHeaderOf(TStream& stream) {
  TGIFHeader header(nullptr);
  header.LoadFromStream(stream);
  return PictureHeader{header.ScreenRecord.LogicalWidth, header.ScreenRecord.LogicalHeight};
}

std::optional<PictureHeader> BmpHeaderOf(TStream& stream) {
  // The largest info header and the three or four masks a 40-byte header may be
  // followed by.
  std::vector<uint8_t> bytes;
  ReadMore(stream, bytes, bmp::kFileHeaderBytes + bmp::kV5HeaderBytes + 16);
  bmp::ReadFileHeader(bytes.data(), bytes.size());
  const bmp::BitmapInfoHeader info = bmp::ReadInfoHeader(bytes.data(), bytes.size());
  return PictureHeader{info.biWidth, info.biHeight < 0 ? -info.biHeight : info.biHeight};
}

// The header that read finds in the file; nothing when it cannot be opened or read raises.
std::optional<PictureHeader> HeaderOfFile(const std::string& name,
                                          std::optional<PictureHeader> (*read)(TStream& stream)) {
  try {
    TFileStream stream(name, TFileMode::fmOpenRead);
    return read(stream);
  } catch (const std::exception&) {
    // The file's own reader says what is wrong when the worker loads it.
  }
  return std::nullopt;
}

}  // namespace

std::optional<PictureHeader> ReadJpegHeader(const std::string& name) { return HeaderOfFile(name, JpegHeaderOf); }
std::optional<PictureHeader> ReadGifHeader(const std::string& name) { return HeaderOfFile(name, GifHeaderOf); }
std::optional<PictureHeader> ReadBmpHeader(const std::string& name) { return HeaderOfFile(name, BmpHeaderOf); }

}  // namespace velto
