#include "platform/bmp/BmpFile.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/bmp/BmpHeaders.h"
#include "platform/bmp/BmpLayout.h"
#include "platform/bmp/BmpMasks.h"
#include "platform/bmp/BmpRle.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Memory.h"
#include "platform/core/Messages.h"

namespace velto {

using bmp::BitmapFileHeader;
using bmp::BitmapInfoHeader;
using bmp::ThrowInvalidBitmap;

namespace {

// The writer hands the stream this much at a time (at least one row): few enough writes that
// their cost is lost in the copying, and a chunk small enough to stay in the nearest caches
// instead of costing fresh pages, as a chunk the size of a whole picture would.
constexpr size_t kWriteChunkBytes = size_t(64) << 10;

struct WriteLayout {
  uint16_t bitCount;
  uint32_t compression;
};

WriteLayout LayoutOf(DibFormat format) {
  return {static_cast<uint16_t>(BitsPerPixel(format)), format == DibFormat::Rgb565 ? bmp::kBiBitfields : bmp::kBiRgb};
}

void AppendLittleEndian32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace

Dib ReadBmp(const uint8_t* data, size_t size) {
  bmp::BmpLayout layout = bmp::ReadBmpLayout(data, size, size);
  Dib dib;
  dib.colorTable = std::move(layout.colorTable);
  dib.Allocate(layout.width, layout.height, layout.format);
  const uint8_t* bits = data + layout.pixelOffset;
  if (layout.coding == bmp::PixelCoding::Rle) {
    if (!bmp::DecodeRle(bits, static_cast<size_t>(layout.pixelDataBytes), dib)) ThrowInvalidBitmap();
    return dib;
  }
  // File rows go bottom-up unless the height was negative.
  const bmp::StoredRowDecoder decoder(layout);
  const size_t rowBytes = dib.RowBytes();
  for (int32_t y = 0; y < dib.height; ++y) {
    const size_t fileRow = layout.topDown ? static_cast<size_t>(y) : static_cast<size_t>(dib.height - 1 - y);
    decoder.Decode(bits + fileRow * layout.storedRowBytes, dib.Row(y), rowBytes);
  }
  return dib;
}

void WriteBmp(const Dib& dib, TStream& stream) {
  // An empty raster has no BMP form that any reader, this one included, accepts.
  if (dib.Empty()) throw EInvalidGraphic(msg::kInvalidBitmap);
  const WriteLayout layout = LayoutOf(dib.format);
  const size_t rowBytes = dib.RowBytes();
  const uint64_t imageBytes = static_cast<uint64_t>(rowBytes) * static_cast<uint64_t>(dib.height);

  std::vector<RGBQuad> table;
  if (IsIndexed(dib.format)) {
    const size_t capacity = size_t(1) << layout.bitCount;
    table.assign(dib.colorTable.begin(), dib.colorTable.begin() + std::min(dib.colorTable.size(), capacity));
    // Indices must map to something; an empty table reads as all black.
    if (table.empty()) table.resize(capacity);
  }

  std::vector<uint8_t> head(bmp::kFileHeaderBytes + bmp::kInfoHeaderBytes);
  head.reserve(head.size() + 12 + table.size() * 4);
  if (layout.compression == bmp::kBiBitfields) {
    for (uint32_t mask : {bmp::kMasks565.red, bmp::kMasks565.green, bmp::kMasks565.blue})
      AppendLittleEndian32(head, mask);
  }
  for (const RGBQuad& quad : table)
    head.insert(head.end(), {quad.rgbBlue, quad.rgbGreen, quad.rgbRed, quad.rgbReserved});

  BitmapFileHeader file;
  file.bfOffBits = static_cast<uint32_t>(head.size());
  file.bfSize = static_cast<uint32_t>(head.size() + imageBytes);
  BitmapInfoHeader info;
  info.biWidth = dib.width;
  info.biHeight = dib.height;
  info.biBitCount = layout.bitCount;
  info.biCompression = layout.compression;
  info.biSizeImage = static_cast<uint32_t>(imageBytes);
  info.biClrUsed = static_cast<uint32_t>(table.size());
  bmp::WriteFileHeader(file, head.data());
  bmp::WriteInfoHeader(info, head.data() + bmp::kFileHeaderBytes);
  stream.WriteBuffer(head.data(), static_cast<int64_t>(head.size()));

  // Bottom-up rows, gathered into chunks so that the stream sees few large writes.
  const int32_t rowsPerChunk = static_cast<int32_t>(std::max<size_t>(1, kWriteChunkBytes / rowBytes));
  const auto chunk = AllocateUninitialized(std::min<size_t>(static_cast<size_t>(rowsPerChunk), dib.height) * rowBytes);
  for (int32_t y = dib.height - 1; y >= 0;) {
    size_t filled = 0;
    for (int32_t n = 0; n < rowsPerChunk && y >= 0; ++n, --y, filled += rowBytes)
      std::memcpy(chunk.get() + filled, dib.Row(y), rowBytes);
    stream.WriteBuffer(chunk.get(), static_cast<int64_t>(filled));
  }
}

}  // namespace velto
