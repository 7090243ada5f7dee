#include "gif/color/ColorLookup.h"

#include <cstdlib>

namespace velto {

namespace {

// Top five bits of each component, red in the lowest five bits of the key.
int CellKey(uint8_t red, uint8_t green, uint8_t blue) { return (red >> 3) | ((green >> 3) << 5) | ((blue >> 3) << 10); }

}  // namespace

TFastColorLookup::TFastColorLookup(const HPALETTE& palette) : TColorLookup(palette), CellCache(32768, kUnknown) {
  colorCount_ = GetPaletteEntries(palette, 0, 256, PaletteCopy.data());
  // A cell holding palette colours belongs to the lowest of them from the start.
  for (int i = 0; i < colorCount_; ++i) {
    const TPaletteEntry& e = PaletteCopy[i];
    uint16_t& cell = CellCache[CellKey(e.peRed, e.peGreen, e.peBlue)];
    if (cell == kUnknown) cell = static_cast<uint16_t>(i);
  }
}

uint8_t TFastColorLookup::MapColor(uint8_t Red, uint8_t Green, uint8_t Blue, uint8_t& R, uint8_t& G, uint8_t& B) {
  uint16_t& cell = CellCache[CellKey(Red, Green, Blue)];
  if (cell == kUnknown) {
    // Strictly smaller only, so the lowest index wins a tie; an exact hit does not end the search.
    int bestDistance = 0x30000;
    int best = 0;
    for (int i = 0; i < colorCount_; ++i) {
      const TPaletteEntry& e = PaletteCopy[i];
      const int distance = std::abs(e.peRed - Red) + std::abs(e.peGreen - Green) + std::abs(e.peBlue - Blue);
      if (distance < bestDistance) {
        bestDistance = distance;
        best = i;
      }
    }
    cell = static_cast<uint16_t>(best);
  }
  const TPaletteEntry& chosen = PaletteCopy[cell];
  R = chosen.peRed;
  G = chosen.peGreen;
  B = chosen.peBlue;
  return static_cast<uint8_t>(cell);
}

}  // namespace velto
