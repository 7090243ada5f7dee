#include "platform/bmp/BmpFile.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/bmp/BmpHeaders.h"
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

// One pixel may be at most this many times as wide as high or the other way round; beyond it the
// density fields are garbage and so, most likely, is the rest of the header.
constexpr int64_t kMaxPixelAspect = 1000;

// A run covers at most 255 pixels with two bytes, so data that describes every pixel of its
// picture holds at least one byte for every 128. A file that declares more than twice that
// leaves most of its picture undefined (skipped by deltas or an early end): a lying header, whose
// few kilobytes would otherwise cost a whole raster of memory and the time to work through it.
constexpr uint64_t kMaxRlePixelsPerByte = 256;

// The writer hands the stream this much at a time (at least one row).
constexpr size_t kWriteChunkBytes = size_t(1) << 20;

// ---- reading

// How the file's rows become the Dib's rows.
enum class PixelCoding {
  Copy,        // same layout: one copy per row
  Expand2To4,  // 2-bit indices widened to nibbles
  Masked16,    // 16-bit bitfields that are neither 555 nor 565, to blue-green-red
  Masked32,    // 32-bit bitfields other than plain 8-8-8-8
  Rle,         // BI_RLE4 / BI_RLE8
};

struct Plan {
  DibFormat format;
  PixelCoding coding;
};

Plan ChoosePlan(const BitmapInfoHeader& h) {
  const uint32_t c = h.biCompression;
  const bool masked = c == bmp::kBiBitfields || c == bmp::kBiAlphaBitfields;
  switch (h.biBitCount) {
    case 1:
      if (c == bmp::kBiRgb) return {DibFormat::Bits1, PixelCoding::Copy};
      break;
    case 2:
      if (c == bmp::kBiRgb) return {DibFormat::Bits4, PixelCoding::Expand2To4};
      break;
    case 4:
      if (c == bmp::kBiRgb) return {DibFormat::Bits4, PixelCoding::Copy};
      if (c == bmp::kBiRle4) return {DibFormat::Bits4, PixelCoding::Rle};
      break;
    case 8:
      if (c == bmp::kBiRgb) return {DibFormat::Bits8, PixelCoding::Copy};
      if (c == bmp::kBiRle8) return {DibFormat::Bits8, PixelCoding::Rle};
      break;
    case 16:
      if (c == bmp::kBiRgb) return {DibFormat::Rgb555, PixelCoding::Copy};
      if (!masked || !bmp::ValidMasks(h.masks, 16)) break;
      // An alpha mask beside 5-5-5 can only be the top bit, which Rgb555 carries as it is.
      if (bmp::SameColorMasks(h.masks, bmp::kMasks555)) return {DibFormat::Rgb555, PixelCoding::Copy};
      if (bmp::SameColorMasks(h.masks, bmp::kMasks565)) return {DibFormat::Rgb565, PixelCoding::Copy};
      return {DibFormat::Bgr24, PixelCoding::Masked16};
    case 24:
      if (c == bmp::kBiRgb) return {DibFormat::Bgr24, PixelCoding::Copy};
      break;
    case 32:
      if (c == bmp::kBiRgb) return {DibFormat::Bgra32, PixelCoding::Copy};
      if (!masked || !bmp::ValidMasks(h.masks, 32)) break;
      if (h.masks == bmp::kMasks8888) return {DibFormat::Bgra32, PixelCoding::Copy};
      return {DibFormat::Bgra32, PixelCoding::Masked32};
    default: break;
  }
  ThrowInvalidBitmap();
}

void CheckGeometry(const BitmapInfoHeader& h) {
  // A height of -2^31 has no positive counterpart.
  if (h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == std::numeric_limits<int32_t>::min()) ThrowInvalidBitmap();
  if (h.biPlanes != 1) ThrowInvalidBitmap();
  const int64_t xDensity = h.biXPelsPerMeter;
  const int64_t yDensity = h.biYPelsPerMeter;
  if (xDensity > 0 && yDensity > 0 && (xDensity > yDensity * kMaxPixelAspect || yDensity > xDensity * kMaxPixelAspect))
    ThrowInvalidBitmap();
}

// The table holds biClrUsed entries, or when that is 0 as many as fit before the pixel data,
// and never more than the bit count can index. Only the entries kept must be in the file.
std::vector<RGBQuad> ReadColorTable(const uint8_t* data, uint32_t offBits, const BitmapInfoHeader& h) {
  const uint64_t room = (offBits - h.colorTableOffset) / h.colorEntryBytes;
  const uint64_t declared = h.biClrUsed != 0 ? h.biClrUsed : room;
  const uint64_t count = std::min<uint64_t>(declared, uint64_t(1) << h.biBitCount);
  if (count == 0 || count > room) ThrowInvalidBitmap();
  std::vector<RGBQuad> table(count);
  const uint8_t* entry = data + h.colorTableOffset;
  for (RGBQuad& quad : table) {
    quad.rgbBlue = entry[0];
    quad.rgbGreen = entry[1];
    quad.rgbRed = entry[2];
    quad.rgbReserved = h.colorEntryBytes == 4 ? entry[3] : 0;
    entry += h.colorEntryBytes;
  }
  return table;
}

void Expand2To4(const uint8_t* src, int32_t width, uint8_t* dst) {
  for (int32_t x = 0; x < width; ++x) {
    const uint8_t index = (src[x >> 2] >> (6 - 2 * (x & 3))) & 3;
    dst[x >> 1] |= (x & 1) ? index : static_cast<uint8_t>(index << 4);
  }
}

// Calls convert(fileRow, dibRow) for every row; file rows go bottom-up unless the height was
// negative.
template <class Convert>
void ForEachRow(const uint8_t* bits, size_t fileRowBytes, bool topDown, Dib& dib, Convert convert) {
  for (int32_t y = 0; y < dib.height; ++y) {
    const size_t fileRow = topDown ? static_cast<size_t>(y) : static_cast<size_t>(dib.height - 1 - y);
    convert(bits + fileRow * fileRowBytes, dib.Row(y));
  }
}

void DecodePixels(const uint8_t* bits, size_t bitsBytes, size_t fileRowBytes, bool topDown, const Plan& plan,
                  const BitmapInfoHeader& h, Dib& dib) {
  const int32_t width = dib.width;
  switch (plan.coding) {
    case PixelCoding::Copy: {
      const size_t rowBytes = dib.RowBytes();
      ForEachRow(bits, fileRowBytes, topDown, dib,
                 [&](const uint8_t* src, uint8_t* dst) { std::memcpy(dst, src, rowBytes); });
      break;
    }
    case PixelCoding::Expand2To4:
      ForEachRow(bits, fileRowBytes, topDown, dib,
                 [&](const uint8_t* src, uint8_t* dst) { Expand2To4(src, width, dst); });
      break;
    case PixelCoding::Masked16: {
      const bmp::MaskedPixelDecoder decoder(h.masks);
      ForEachRow(bits, fileRowBytes, topDown, dib,
                 [&](const uint8_t* src, uint8_t* dst) { decoder.Row16ToBgr24(src, width, dst); });
      break;
    }
    case PixelCoding::Masked32: {
      const bmp::MaskedPixelDecoder decoder(h.masks);
      ForEachRow(bits, fileRowBytes, topDown, dib,
                 [&](const uint8_t* src, uint8_t* dst) { decoder.Row32ToBgra32(src, width, dst); });
      break;
    }
    case PixelCoding::Rle:
      if (!bmp::DecodeRle(bits, bitsBytes, dib)) ThrowInvalidBitmap();
      break;
  }
}

// ---- writing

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
  const BitmapFileHeader file = bmp::ReadFileHeader(data, size);
  // A declared length beyond the bytes at hand means the file was cut short. A smaller one is
  // common: OS/2 writers put the header size there.
  if (file.bfSize > size) ThrowInvalidBitmap();
  const BitmapInfoHeader info = bmp::ReadInfoHeader(data, size);
  CheckGeometry(info);
  const Plan plan = ChoosePlan(info);

  if (file.bfOffBits > size || file.bfOffBits < info.colorTableOffset) ThrowInvalidBitmap();
  const uint8_t* bits = data + file.bfOffBits;
  const size_t bitsBytes = size - file.bfOffBits;
  if (info.biSizeImage > bitsBytes) ThrowInvalidBitmap();

  const bool topDown = info.biHeight < 0;
  // Rows of a run-length stream always go bottom-up.
  if (topDown && plan.coding == PixelCoding::Rle) ThrowInvalidBitmap();
  const int32_t rows = topDown ? -info.biHeight : info.biHeight;

  // An absurd size is a broken header, not a lack of memory.
  const uint64_t dibRowBytes = Dib::RowBytesFor(info.biWidth, plan.format);
  if (static_cast<uint64_t>(rows) > kMaxAllocationBytes / dibRowBytes) ThrowInvalidBitmap();
  const uint64_t fileRowBytes = (static_cast<uint64_t>(info.biWidth) * info.biBitCount + 31) / 32 * 4;
  if (plan.coding != PixelCoding::Rle && static_cast<uint64_t>(rows) > bitsBytes / fileRowBytes) ThrowInvalidBitmap();
  const uint64_t pixels = static_cast<uint64_t>(info.biWidth) * static_cast<uint64_t>(rows);
  if (plan.coding == PixelCoding::Rle && pixels > kMaxRlePixelsPerByte * bitsBytes) ThrowInvalidBitmap();
  CheckPicturePixels(static_cast<uint64_t>(info.biWidth), static_cast<uint64_t>(rows), 3);

  Dib dib;
  if (IsIndexed(plan.format)) dib.colorTable = ReadColorTable(data, file.bfOffBits, info);
  dib.Allocate(info.biWidth, rows, plan.format);
  DecodePixels(bits, bitsBytes, static_cast<size_t>(fileRowBytes), topDown, plan, info, dib);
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
  std::vector<uint8_t> chunk(std::min<size_t>(static_cast<size_t>(rowsPerChunk), dib.height) * rowBytes);
  for (int32_t y = dib.height - 1; y >= 0;) {
    size_t filled = 0;
    for (int32_t n = 0; n < rowsPerChunk && y >= 0; ++n, --y, filled += rowBytes)
      std::memcpy(chunk.data() + filled, dib.Row(y), rowBytes);
    stream.WriteBuffer(chunk.data(), static_cast<int64_t>(filled));
  }
}

}  // namespace velto
