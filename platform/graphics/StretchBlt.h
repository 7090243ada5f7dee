#pragma once
// Nearest-neighbour copying between rasters: rows and columns are dropped or repeated, never
// blended. Each target pixel takes the source pixel under its centre.

#include "platform/bmp/Dib.h"
#include "platform/graphics/RowSource.h"
#include "platform/graphics/Types.h"

namespace velto {

// Copies srcRect of src into destRect of dest, scaling as needed and converting to dest's
// format. Only the part of destRect inside dest is written; target pixels whose source pixel
// lies outside src keep their value. With a mask (a 1-bit raster of src's size), target pixels
// whose source pixel has mask bit 1 keep their value too.
void StretchBlt(Dib& dest, const TRect& destRect, const Dib& src, const TRect& srcRect, const Dib* mask = nullptr);

// Fills the whole of dest from the whole picture source makes, as StretchBlt would from a
// bitmap holding its rows. Only the rows some target row takes are read; the source skips the
// others. A source with alpha keeps it in a 32-bit dest; any other dest takes its colours only.
void StretchNearest(RowSource& source, Dib& dest);

}  // namespace velto
