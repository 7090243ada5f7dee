#pragma once
// Colour lookups: each maps a true colour to an index into one palette and hands back the palette
// colour it chose, so that a ditherer can carry the difference on to the neighbours.

#include <array>
#include <cstdint>
#include <vector>

#include "platform/graphics/Palette.h"

namespace velto {

class TColorLookup {
 public:
  explicit TColorLookup(const HPALETTE& palette);
  virtual ~TColorLookup();
  TColorLookup(const TColorLookup&) = delete;
  TColorLookup& operator=(const TColorLookup&) = delete;

  virtual uint8_t MapColor(uint8_t Red, uint8_t Green, uint8_t Blue, uint8_t& R, uint8_t& G, uint8_t& B) = 0;
  // The number of palette entries the lookup can return; 0 means it is unusable.
  int32_t ColorCount() const { return colorCount_; }

 protected:
  int32_t colorCount_ = 0;
};

// Nearest entry of any palette by city-block distance, remembered per 8x8x8 colour cell: the
// first answer found in a cell (or the lowest palette entry lying in it) serves every later colour
// of that cell, even where another entry is nearer to it.
class TFastColorLookup : public TColorLookup {
 public:
  explicit TFastColorLookup(const HPALETTE& palette);
  uint8_t MapColor(uint8_t Red, uint8_t Green, uint8_t Blue, uint8_t& R, uint8_t& G, uint8_t& B) override;

 private:
  static constexpr uint16_t kUnknown = 0xFFFF;

  std::array<TPaletteEntry, 256> PaletteCopy{};
  std::vector<uint16_t> CellCache;  // 32768 cells, a palette index or kUnknown
};

// The 216-colour cube of CreateCubePalette, by arithmetic.
class TNetscapeColorLookup : public TColorLookup {
 public:
  explicit TNetscapeColorLookup(const HPALETTE& palette);
  uint8_t MapColor(uint8_t Red, uint8_t Green, uint8_t Blue, uint8_t& R, uint8_t& G, uint8_t& B) override;
};

// The 256 greys of CreateGrayPalette, by luminance.
class TGrayScaleLookup : public TColorLookup {
 public:
  explicit TGrayScaleLookup(const HPALETTE& palette);
  uint8_t MapColor(uint8_t Red, uint8_t Green, uint8_t Blue, uint8_t& R, uint8_t& G, uint8_t& B) override;
};

// Black or white of CreateBlackWhitePalette, by a luminance threshold.
class TMonochromeLookup : public TColorLookup {
 public:
  explicit TMonochromeLookup(const HPALETTE& palette);
  uint8_t MapColor(uint8_t Red, uint8_t Green, uint8_t Blue, uint8_t& R, uint8_t& G, uint8_t& B) override;
};

}  // namespace velto
