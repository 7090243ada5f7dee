/*
 * Builds each fixed palette as a list of entries passed to CreatePalette; the greys carry
 * PC_NOCOLLAPSE, the cube entries no flags, and the halftone palette comes from the platform.
 */
#include "gif/color/FixedPalettes.h"

#include <initializer_list>
#include <vector>

namespace velto {

namespace {

TPaletteEntry Grey(int level, uint8_t flags) {
  const auto v = static_cast<uint8_t>(level);
  return {v, v, v, flags};
}

HPALETTE GreyPalette(std::initializer_list<int> levels) {
  std::vector<TPaletteEntry> entries;
  // Entries follow the order of levels, so index 0 is the first level given.
  for (int level : levels) entries.push_back(Grey(level, PC_NOCOLLAPSE));
  return CreatePalette(std::move(entries));
}

}  // namespace

HPALETTE CreateCubePalette() {
  std::vector<TPaletteEntry> entries;
  // Red in the outer loop puts (r, g, b) at r*36 + g*6 + b: (5, 0, 2) is entry 182, colour (255,
  // 0, 102).
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b)
        entries.push_back({static_cast<uint8_t>(r * 51), static_cast<uint8_t>(g * 51), static_cast<uint8_t>(b * 51), 0});
  return CreatePalette(std::move(entries));
}

HPALETTE CreateGrayPalette() {
  std::vector<TPaletteEntry> entries;
  for (int i = 0; i < 256; ++i) entries.push_back(Grey(i, PC_NOCOLLAPSE));
  return CreatePalette(std::move(entries));
}

HPALETTE CreateBlackWhitePalette() { return GreyPalette({0, 255}); }

HPALETTE CreateGray4Palette() { return GreyPalette({0, 128, 192, 255}); }

HPALETTE CreateScreenHalftonePalette() {
  // There is no screen device to ask: every screen here is true-colour and shares one halftone palette.
  return CreateHalftonePalette();
}

}  // namespace velto
