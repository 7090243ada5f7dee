#include "platform/bmp/BmpLayout.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/core/Memory.h"

namespace velto::bmp {

namespace {

// One pixel may be at most this many times as wide as high or the other way round; beyond it the
// density fields are garbage and so, most likely, is the rest of the header.
constexpr int64_t kMaxPixelAspect = 1000;

// A run covers at most 255 pixels with two bytes, so data that describes every pixel of its
// picture holds at least one byte for every 128. A file that declares more than twice that
// leaves most of its picture undefined (skipped by deltas or an early end): a lying header, whose
// few kilobytes would otherwise cost a whole raster of memory and the time to work through it.
constexpr uint64_t kMaxRlePixelsPerByte = 256;

struct Plan {
  DibFormat format;
  PixelCoding coding;
};

Plan ChoosePlan(const BitmapInfoHeader& h) {
  const uint32_t c = h.biCompression;
  const bool masked = c == kBiBitfields || c == kBiAlphaBitfields;
  switch (h.biBitCount) {
    case 1:
      if (c == kBiRgb) return {DibFormat::Bits1, PixelCoding::Copy};
      break;
    case 2:
      if (c == kBiRgb) return {DibFormat::Bits4, PixelCoding::Expand2To4};
      break;
    case 4:
      if (c == kBiRgb) return {DibFormat::Bits4, PixelCoding::Copy};
      if (c == kBiRle4) return {DibFormat::Bits4, PixelCoding::Rle};
      break;
    case 8:
      if (c == kBiRgb) return {DibFormat::Bits8, PixelCoding::Copy};
      if (c == kBiRle8) return {DibFormat::Bits8, PixelCoding::Rle};
      break;
    case 16:
      if (c == kBiRgb) return {DibFormat::Rgb555, PixelCoding::Copy};
      if (!masked || !ValidMasks(h.masks, 16)) break;
      // An alpha mask beside 5-5-5 can only be the top bit, which Rgb555 carries as it is.
      if (SameColorMasks(h.masks, kMasks555)) return {DibFormat::Rgb555, PixelCoding::Copy};
      if (SameColorMasks(h.masks, kMasks565)) return {DibFormat::Rgb565, PixelCoding::Copy};
      return {DibFormat::Bgr24, PixelCoding::Masked16};
    case 24:
      if (c == kBiRgb) return {DibFormat::Bgr24, PixelCoding::Copy};
      break;
    case 32:
      if (c == kBiRgb) return {DibFormat::Bgra32, PixelCoding::Copy};
      if (!masked || !ValidMasks(h.masks, 32)) break;
      if (h.masks == kMasks8888) return {DibFormat::Bgra32, PixelCoding::Copy};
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
  std::memset(dst, 0, (static_cast<size_t>(width) + 1) / 2);
  for (int32_t x = 0; x < width; ++x) {
    const uint8_t index = (src[x >> 2] >> (6 - 2 * (x & 3))) & 3;
    dst[x >> 1] |= (x & 1) ? index : static_cast<uint8_t>(index << 4);
  }
}

}  // namespace

BmpLayout ReadBmpLayout(const uint8_t* head, size_t headBytes, uint64_t fileBytes) {
  // Every check against the header's own bytes below passes or fails alike for the whole file and
  // for its first kBmpHeadBytes; those against the file's length use fileBytes.
  const BitmapFileHeader file = ReadFileHeader(head, headBytes);
  // A declared length beyond the bytes at hand means the file was cut short. A smaller one is
  // common: OS/2 writers put the header size there.
  if (file.bfSize > fileBytes) ThrowInvalidBitmap();
  const BitmapInfoHeader info = ReadInfoHeader(head, headBytes);
  CheckGeometry(info);
  const Plan plan = ChoosePlan(info);

  if (file.bfOffBits > fileBytes || file.bfOffBits < info.colorTableOffset) ThrowInvalidBitmap();
  const uint64_t bitsBytes = fileBytes - file.bfOffBits;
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

  BmpLayout layout;
  layout.width = info.biWidth;
  layout.height = rows;
  layout.topDown = topDown;
  layout.format = plan.format;
  layout.coding = plan.coding;
  layout.masks = info.masks;
  if (IsIndexed(plan.format)) layout.colorTable = ReadColorTable(head, file.bfOffBits, info);
  layout.pixelOffset = file.bfOffBits;
  layout.pixelDataBytes = bitsBytes;
  layout.storedRowBytes = fileRowBytes;
  return layout;
}

StoredRowDecoder::StoredRowDecoder(const BmpLayout& layout)
    : coding_(layout.coding), width_(layout.width), masked_(layout.masks) {}

void StoredRowDecoder::Decode(const uint8_t* stored, uint8_t* row, size_t copyBytes) const {
  switch (coding_) {
    case PixelCoding::Copy: std::memcpy(row, stored, copyBytes); break;
    case PixelCoding::Expand2To4: Expand2To4(stored, width_, row); break;
    case PixelCoding::Masked16: masked_.Row16ToBgr24(stored, width_, row); break;
    case PixelCoding::Masked32: masked_.Row32ToBgra32(stored, width_, row); break;
    case PixelCoding::Rle: break;  // run-length rows come from the stream's decoder
  }
}

}  // namespace velto::bmp
