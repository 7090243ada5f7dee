#include "gif/render/FrameMask.h"

#include <cstring>

#include "platform/core/Memory.h"

namespace velto {

TMaskRows::TMaskRows(int width, int height)
    : width_(width),
      height_(height),
      rowBytes_(static_cast<size_t>((width + 15) / 16) * 2),
      rows_(AllocateVector<uint8_t>(uint64_t(rowBytes_) * height)) {}

std::unique_ptr<TBitmap> TMaskRows::ToBitmap() const {
  auto mask = std::make_unique<TBitmap>();
  mask->SetPixelFormat(pf1bit);
  mask->SetSize(width_, height_);
  // The bitmap's rows are padded to 32 bits, at least as long as the mask's.
  for (int y = 0; y < height_; ++y)
    std::memcpy(mask->ScanLine(y), &rows_[static_cast<size_t>(y) * rowBytes_], rowBytes_);
  return mask;
}

}  // namespace velto
