#pragma once
// Reads a bitmap's rows in a chosen pixel format.

#include "gif/dib/DIB.h"

namespace velto {

class TDIBReader : public TDIB {
 public:
  // Converts the caller's bitmap to pixelFormat in place, so that every row reads in that format.
  TDIBReader(TBitmap& bitmap, TPixelFormat pixelFormat);

  // The bitmap's ScanLine(y); outside the bitmap it raises "扫描行索引越界".
  uint8_t* RowAt(int y) override;
};

}  // namespace velto
