#pragma once
// Run-length encoded pixel data of 4- and 8-bit BMP files (BI_RLE4, BI_RLE8).

#include <cstddef>
#include <cstdint>

#include "platform/bmp/Dib.h"

namespace velto::bmp {

// Decodes the stream into dib, which is already allocated as Bits4 or Bits8 and zero-filled:
// pixels that the stream skips (delta, early end of line or of bitmap) keep index 0. The
// stream's rows go bottom-up. Returns false when a run or a delta leaves the image, or when the
// data ends before the top row is complete; nothing is read outside [data, data + size).
bool DecodeRle(const uint8_t* data, size_t size, Dib& dib);

}  // namespace velto::bmp
