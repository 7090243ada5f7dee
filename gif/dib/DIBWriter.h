#pragma once
// Assembles an 8- or 24-bit device-independent picture row by row in one block laid out as a BMP
// file, and gives it to the bitmap in a single load when released.

#include <cstdint>
#include <vector>

#include "gif/dib/DIB.h"
#include "platform/graphics/Palette.h"

namespace velto {

class TDIBWriter : public TDIB {
 public:
  // pixelFormat must be pf8bit or pf24bit ("未支持的象素格式"); a width or height of 0 (or a
  // negative width) raises "无效的图像尺寸". A positive height stores the rows bottom-up, a
  // negative one top-down. The palette's colours make the 8-bit colour table; it is not owned.
  // No memory is taken before the first RowAt.
  TDIBWriter(TBitmap& bitmap, TPixelFormat pixelFormat, int32_t width, int32_t height, HPALETTE palette);
  // Frees the blocks without loading them into the bitmap.
  ~TDIBWriter() override;

  // Builds the blocks on first use. After Release the picture is gone: "图像无 DIB". A row outside
  // 0..|height|-1 raises EInvalidGraphicOperation "扫描行索引越界".
  uint8_t* RowAt(int y) override;
  // Loads the picture built so far into the bitmap through its stream loader and frees the
  // blocks; nothing happens when no row was ever asked for.
  void Release();

  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  // The info block (header and, for 8 bits, the colour table) and the pixel rows as the bitmap
  // will receive them; null before the first RowAt and after Release.
  const uint8_t* InfoBlock() const { return image_.empty() ? nullptr : image_.data() + kFileHeaderSize; }
  uint32_t InfoSize() const { return infoSize_; }
  const uint8_t* PixelBlock() const { return image_.empty() ? nullptr : image_.data() + kFileHeaderSize + infoSize_; }
  uint64_t PixelSize() const { return pixelSize_; }
  uint32_t RowSize() const { return rowSize_; }

 private:
  static constexpr uint32_t kFileHeaderSize = 14;

  void Build();
  void Free();

  int32_t width_;
  int32_t height_;    // positive: rows bottom-up
  HPALETTE palette_;  // source of the 8-bit colour table
  uint32_t infoSize_ = 0;
  uint32_t rowSize_ = 0;    // bytes, a multiple of 4
  uint64_t pixelSize_ = 0;  // rowSize_ x |height_|
  // The whole BMP file image: file header, info block, pixel block. Keeping them in one block lets
  // Release hand the picture over without copying it together first.
  std::vector<uint8_t> image_;
  bool built_ = false;  // set at the first RowAt, stays set after Release
};

}  // namespace velto
