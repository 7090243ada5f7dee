#pragma once
// The fixed palettes of the colour reductions. Each call makes a new palette that the caller owns.

#include "platform/graphics/Palette.h"

namespace velto {

// 216 entries: entry r*36 + g*6 + b is (51r, 51g, 51b), red varying slowest.
HPALETTE CreateCubePalette();
// 256 entries: entry i is (i, i, i).
HPALETTE CreateGrayPalette();
// Black, white.
HPALETTE CreateBlackWhitePalette();
// Black, 128, 192 and 255 grey.
HPALETTE CreateGray4Palette();
// The platform's 256-colour halftone palette.
HPALETTE CreateScreenHalftonePalette();

}  // namespace velto
