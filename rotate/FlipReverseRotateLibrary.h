#pragma once
// Quarter turns of 24-bit bitmaps into new bitmaps.

#include <memory>

#include "platform/core/Exceptions.h"

namespace velto {

class TBitmap;

class EBitmapError : public Exception {
 public:
  using Exception::Exception;
};

// A new bitmap holding bitmap turned by angle degrees, counter-clockwise for a positive angle;
// a negative multiple of 90 turns clockwise (-90 as 270). Raises EBitmapError
// "仅24-bit 位图能旋转90°" for a bitmap that is not 24 bits per pixel (whatever the angle), then
// "旋转90°:不能再次旋转90°" for an angle that is not a multiple of 90; bitmap is only read.
std::unique_ptr<TBitmap> RotateBitmap(int angle, const TBitmap& bitmap);

}  // namespace velto
