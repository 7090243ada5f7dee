#pragma once
// The two ways a frame's pixels become its frame bitmap: the plain one keeps the indices and the
// frame's colour table, the dithered one maps the colours onto the 216-colour cube.

#include <memory>

#include "platform/graphics/Bitmap.h"

namespace velto {

class TGIFSubImage;

struct TFrameRendering {
  std::unique_ptr<TBitmap> Bitmap;
  std::unique_ptr<TBitmap> Mask;  // only when a mask was wanted and some pixel is transparent
};

// An 8-bit bitmap whose pixels are the frame's indices and whose colour table is the frame's
// palette padded with black to 256 entries.
TFrameRendering BuildPlainFrameBitmap(TGIFSubImage& frame, bool maskWanted);
// An 8-bit cube-palette bitmap of the frame's colours, Floyd-Steinberg dithered.
TFrameRendering BuildDitheredFrameBitmap(TGIFSubImage& frame, bool maskWanted);

// The index transparent pixels carry in a dithered bitmap, a cube index near the transparent
// colour; it shows only where the bitmap is used without its mask.
uint8_t DitheredFillIndex(uint8_t red, uint8_t green, uint8_t blue);

}  // namespace velto
