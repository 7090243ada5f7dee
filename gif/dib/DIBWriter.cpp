/*
 * Assembles a whole BMP file in memory: file header, info header, a 256-entry colour table for 8
 * bits, and the pixel rows. The constructor only works out sizes, and the first RowAt builds the
 * buffer. Callers fill rows through RowAt, then Release loads the file into the bitmap and frees
 * the buffer; after that, RowAt raises.
 */
#include "gif/dib/DIBWriter.h"

#include <cstdlib>

#include "gif/coding/GIFErrors.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Memory.h"
#include "platform/core/Messages.h"

namespace velto {

namespace {

constexpr uint16_t kBmpSignature = 0x4D42;  // "BM"
constexpr uint32_t kInfoHeaderSize = 40;
constexpr int kColorTableEntries = 256;
constexpr uint32_t kRgbQuadSize = 4;
static_assert(kMaxAllocationBytes < (uint64_t(1) << 32), "the file header counts the size in 32 bits");

void PutLE16(uint8_t* at, uint16_t value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
}

void PutLE32(uint8_t* at, uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

TDIBWriter::TDIBWriter(TBitmap& bitmap, TPixelFormat pixelFormat, int32_t width, int32_t height, HPALETTE palette)
    : TDIB(bitmap, pixelFormat), width_(width), height_(height), palette_(std::move(palette)) {
  if (pixelFormat != pf8bit && pixelFormat != pf24bit) RaiseGIFError(gifmsg::kUnsupportedPixelFormat);
  // A negative height is accepted and means rows stored top first; a zero height or a width of
  // zero or less is refused.
  if (width <= 0 || height == 0) RaiseGIFError(gifmsg::kInvalidImageSize);
  const uint32_t bitsPerPixel = pixelFormat == pf8bit ? 8 : 24;
  infoSize_ = kInfoHeaderSize + (pixelFormat == pf8bit ? kColorTableEntries * kRgbQuadSize : 0);
  // Rows are padded to 4 bytes: width 10 at 8 bits gives (80 + 31) / 32 x 4 = 12 bytes, and at 24
  // bits gives 32.
  rowSize_ = static_cast<uint32_t>((uint64_t(width) * bitsPerPixel + 31) / 32 * 4);
  pixelSize_ = uint64_t(rowSize_) * static_cast<uint64_t>(std::abs(int64_t(height)));
}

TDIBWriter::~TDIBWriter() = default;

void TDIBWriter::Build() {
  // Set first, so that after a failed allocation later rows raise instead of trying again.
  built_ = true;
  const uint64_t total = kFileHeaderSize + infoSize_ + pixelSize_;
  try {
    image_ = AllocateVector<uint8_t>(total);
  } catch (const EOutOfMemory&) {
    Free();
    throw EOutOfMemory(gifmsg::kDibAllocationFailed);
  }

  uint8_t* file = image_.data();
  PutLE16(file + 0, kBmpSignature);
  PutLE32(file + 2, static_cast<uint32_t>(total));
  // Two reserved 16-bit fields stay 0.
  PutLE32(file + 10, kFileHeaderSize + infoSize_);

  uint8_t* info = file + kFileHeaderSize;
  const bool indexed = PixelFormat() == pf8bit;
  int taken = 0;
  // Only the palette entries actually read are written, and their count goes in the last header
  // field.
  if (indexed && palette_) {
    std::vector<TPaletteEntry> entries(kColorTableEntries);
    taken = GetPaletteEntries(palette_, 0, kColorTableEntries, entries.data());
    uint8_t* quad = info + kInfoHeaderSize;
    for (int i = 0; i < taken; ++i, quad += kRgbQuadSize) {
      quad[0] = entries[i].peBlue;
      quad[1] = entries[i].peGreen;
      quad[2] = entries[i].peRed;
    }
  }
  PutLE32(info + 0, kInfoHeaderSize);
  PutLE32(info + 4, static_cast<uint32_t>(width_));
  PutLE32(info + 8, static_cast<uint32_t>(height_));
  PutLE16(info + 12, 1);                 // planes
  PutLE16(info + 14, indexed ? 8 : 24);  // bits per pixel
  // Compression, image size and both resolutions stay 0.
  PutLE32(info + 32, indexed ? kColorTableEntries : 0);
  PutLE32(info + 36, static_cast<uint32_t>(taken));
}

void TDIBWriter::Free() {
  image_.clear();
  image_.shrink_to_fit();
}

uint8_t* TDIBWriter::RowAt(int y) {
  if (!built_) Build();
  if (image_.empty()) RaiseGIFError(gifmsg::kNoDib);
  // A positive height means rows are stored bottom first: with 5 rows, row 0 is stored at row 4.
  const int32_t rows = height_ > 0 ? height_ : -height_;
  if (y < 0 || y >= rows) throw EInvalidGraphicOperation(msg::kScanLineRange);
  const int64_t storedRow = height_ > 0 ? rows - 1 - y : y;
  return image_.data() + kFileHeaderSize + infoSize_ + storedRow * rowSize_;
}

void TDIBWriter::Release() {
  if (image_.empty()) return;
  // The blocks go whatever the loader does with them.
  const std::vector<uint8_t> image = std::move(image_);
  // Free leaves image_ empty, so RowAt raises from now on and a second Release does nothing.
  Free();
  TBytesStream stream(image.data(), static_cast<int64_t>(image.size()));
  Bitmap().LoadFromStream(stream);
}

}  // namespace velto
