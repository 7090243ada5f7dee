#pragma once
// The transparency mask of a frame while it is built: one bit per pixel, 1 where the pixel is
// transparent, rows padded to 16 bits, the leftmost pixel in the most significant bit.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/graphics/Bitmap.h"

namespace velto {

class TMaskRows {
 public:
  TMaskRows(int width, int height);

  void Set(int x, int y) {
    rows_[static_cast<size_t>(y) * rowBytes_ + (x >> 3)] |= static_cast<uint8_t>(0x80 >> (x & 7));
    any_ = true;
  }
  // Whether any bit was set.
  bool Any() const { return any_; }
  // A monochrome bitmap of the frame's size holding the rows.
  std::unique_ptr<TBitmap> ToBitmap() const;

 private:
  int width_;
  int height_;
  size_t rowBytes_;  // ((width + 15) div 16) x 2
  std::vector<uint8_t> rows_;
  bool any_ = false;
};

}  // namespace velto
