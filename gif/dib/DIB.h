#pragma once
// Row access to a bitmap in a fixed pixel format: the reader works on the bitmap's own rows, the
// writer assembles a new picture and hands it over whole.

#include <cstdint>

#include "platform/graphics/Bitmap.h"

namespace velto {

class TDIB {
 public:
  TDIB(TBitmap& bitmap, TPixelFormat pixelFormat) : bitmap_(bitmap), pixelFormat_(pixelFormat) {}
  virtual ~TDIB() = default;
  TDIB(const TDIB&) = delete;
  TDIB& operator=(const TDIB&) = delete;

  // Row 0 is the top row.
  virtual uint8_t* RowAt(int y) = 0;

  TBitmap& Bitmap() const { return bitmap_; }
  TPixelFormat PixelFormat() const { return pixelFormat_; }

 private:
  TBitmap& bitmap_;  // not owned
  TPixelFormat pixelFormat_;
};

}  // namespace velto
