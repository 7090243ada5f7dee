/*
 * Builds immutable palette objects behind shared handles from a table of 20 stock colours: the
 * stock palette itself, a halftone palette and a 16-colour subset. The stock palette is a single
 * shared object; every other call makes a new one.
 */
#include "platform/graphics/Palette.h"

#include <algorithm>

namespace velto {

namespace {

//  red green blue
constexpr uint8_t kStockColors[20][3] = {
    {0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
    {128, 0, 128},   {0, 128, 128},   {192, 192, 192}, {192, 220, 192}, {166, 202, 240},
    {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0},
    {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255},
};

// Flags are always 0 for stock entries.
TPaletteEntry Stock(int i) { return {kStockColors[i][0], kStockColors[i][1], kStockColors[i][2], 0}; }

}  // namespace

HPALETTE CreatePalette(const TLogPalette& logPalette) {
  if (logPalette.palPalEntry.empty()) return nullptr;
  // The entries are copied into a new object, so later changes to logPalette do not reach it.
  return std::make_shared<const TLogPalette>(logPalette);
}

HPALETTE CreatePalette(std::vector<TPaletteEntry> entries) {
  return CreatePalette(TLogPalette{0x300, std::move(entries)});
}

HPALETTE CopyPalette(const HPALETTE& palette) {
  // The copy is a distinct object, so it compares unequal to the original handle.
  return palette ? std::make_shared<const TLogPalette>(*palette) : nullptr;
}

int GetPaletteEntries(const HPALETTE& palette, int start, int count, TPaletteEntry* out) {
  if (!palette) return 0;
  const int size = static_cast<int>(palette->palPalEntry.size());
  if (!out) return size;
  // A start outside the palette or a non-positive count copies nothing.
  if (start < 0 || start >= size || count <= 0) return 0;
  // Copies stop at the palette's end: size 16, start 10, count 10 copies 6.
  const int n = std::min(count, size - start);
  std::copy_n(palette->palPalEntry.begin() + start, n, out);
  return n;
}

const HPALETTE& DefaultPalette() {
  // A function-local static, so it is created once on first use.
  static const HPALETTE stock = [] {
    std::vector<TPaletteEntry> entries;
    for (int i = 0; i < 20; ++i) entries.push_back(Stock(i));
    return CreatePalette(std::move(entries));
  }();
  return stock;
}

HPALETTE CreateHalftonePalette() {
  std::vector<TPaletteEntry> entries;
  // The first 10 stock colours open the palette and the last 10 close it, 256 entries in all.
  for (int i = 0; i < 10; ++i) entries.push_back(Stock(i));
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b)
        entries.push_back({static_cast<uint8_t>(r * 51), static_cast<uint8_t>(g * 51), static_cast<uint8_t>(b * 51), 0});
  // 20 greys from 8 to 236 in steps of 12, none of them one of the cube's greys.
  for (int v = 8; entries.size() < 246; v += 12)
    if (v % 51 != 0) entries.push_back({static_cast<uint8_t>(v), static_cast<uint8_t>(v), static_cast<uint8_t>(v), 0});
  // The grey loop stops on the entry count, at 246, leaving room for these 10.
  for (int i = 10; i < 20; ++i) entries.push_back(Stock(i));
  return CreatePalette(std::move(entries));
}

HPALETTE CreateVgaPalette() {
  // Stock indices 8 to 11 are skipped.
  static constexpr int kOrder[16] = {0, 1, 2, 3, 4, 5, 6, 7, 12, 13, 14, 15, 16, 17, 18, 19};
  std::vector<TPaletteEntry> entries;
  for (int i : kOrder) entries.push_back(Stock(i));
  return CreatePalette(std::move(entries));
}

}  // namespace velto
