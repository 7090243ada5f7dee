#pragma once
// The platform's stock palettes written out entry by entry, for the tests to hold the program's
// palettes to: the 20-colour default palette (the well-known system colours), the 256-colour
// halftone palette built around it, and the 16-colour table of a 4-bit bitmap.

#include <cstdint>
#include <vector>

#include "platform/graphics/Palette.h"

namespace velto::testing {

// Red, green, blue.
inline constexpr uint8_t kStockColours[20][3] = {{0, 0, 0},         //  0 black
                                                 {128, 0, 0},       //  1 dark red
                                                 {0, 128, 0},       //  2 dark green
                                                 {128, 128, 0},     //  3 dark yellow
                                                 {0, 0, 128},       //  4 dark blue
                                                 {128, 0, 128},     //  5 dark magenta
                                                 {0, 128, 128},     //  6 dark cyan
                                                 {192, 192, 192},   //  7 light grey
                                                 {192, 220, 192},   //  8 money green
                                                 {166, 202, 240},   //  9 sky blue
                                                 {255, 251, 240},   // 10 cream
                                                 {160, 160, 164},   // 11 medium grey
                                                 {128, 128, 128},   // 12 dark grey
                                                 {255, 0, 0},       // 13 red
                                                 {0, 255, 0},       // 14 green
                                                 {255, 255, 0},     // 15 yellow
                                                 {0, 0, 255},       // 16 blue
                                                 {255, 0, 255},     // 17 magenta
                                                 {0, 255, 255},     // 18 cyan
                                                 {255, 255, 255}};  // 19 white

// The halftone palette's grey ramp, between its colour cube and the last ten stock colours: none
// of them is one of the cube's greys (multiples of 51).
inline constexpr uint8_t kHalftoneGreys[20] = {8,   20,  32,  44,  56,  68,  80,  92,  104, 116,
                                               128, 140, 152, 164, 176, 188, 200, 212, 224, 236};

// The 4-bit table: the stock colours 0 to 7 (the dark ones and light grey), then 12 to 19.
inline constexpr uint8_t kVgaColours[16][3] = {{0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                                               {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
                                               {128, 128, 128}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                                               {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};

template <size_t N>
std::vector<TPaletteEntry> EntriesOf(const uint8_t (&colours)[N][3]) {
  std::vector<TPaletteEntry> entries;
  for (const auto& c : colours) entries.push_back({c[0], c[1], c[2], 0});
  return entries;
}

inline std::vector<TPaletteEntry> StockEntries() { return EntriesOf(kStockColours); }

// The first ten stock colours, the 6 x 6 x 6 cube of steps of 51 (red slowest, blue fastest), the
// greys, the last ten stock colours.
inline std::vector<TPaletteEntry> HalftoneEntries() {
  const std::vector<TPaletteEntry> stock = StockEntries();
  std::vector<TPaletteEntry> entries(stock.begin(), stock.begin() + 10);
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b) entries.push_back({uint8_t(r * 51), uint8_t(g * 51), uint8_t(b * 51), 0});
  for (const uint8_t v : kHalftoneGreys) entries.push_back({v, v, v, 0});
  entries.insert(entries.end(), stock.begin() + 10, stock.end());
  return entries;
}

}  // namespace velto::testing
