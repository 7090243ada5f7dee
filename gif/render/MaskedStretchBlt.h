#pragma once
// Copying a picture into a target rectangle, stretched, except where its mask says transparent.

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"

namespace velto {

// Copies source (sourceWidth x sourceHeight from its top-left corner) into rect of target,
// stretching it, except where mask (a monochrome bitmap of the source's size) has a 1: there the
// target keeps its pixels.
void MaskedStretchBlt(TCanvas& target, const TRect& rect, const TBitmap& mask, const TBitmap& source,
                      int sourceWidth, int sourceHeight);

}  // namespace velto
