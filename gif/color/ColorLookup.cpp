#include "gif/color/ColorLookup.h"

namespace velto {

TColorLookup::TColorLookup(const HPALETTE&) {}

TColorLookup::~TColorLookup() = default;

TNetscapeColorLookup::TNetscapeColorLookup(const HPALETTE& palette) : TColorLookup(palette) { colorCount_ = 216; }

uint8_t TNetscapeColorLookup::MapColor(uint8_t Red, uint8_t Green, uint8_t Blue, uint8_t& R, uint8_t& G, uint8_t& B) {
  // (c + 3) div 51 puts the thresholds at 48, 99, 150, 201 and 252.
  const int r = (Red + 3) / 51;
  const int g = (Green + 3) / 51;
  const int b = (Blue + 3) / 51;
  R = static_cast<uint8_t>(r * 51);
  G = static_cast<uint8_t>(g * 51);
  B = static_cast<uint8_t>(b * 51);
  return static_cast<uint8_t>(r * 36 + g * 6 + b);
}

TGrayScaleLookup::TGrayScaleLookup(const HPALETTE& palette) : TColorLookup(palette) { colorCount_ = 256; }

uint8_t TGrayScaleLookup::MapColor(uint8_t Red, uint8_t Green, uint8_t Blue, uint8_t& R, uint8_t& G, uint8_t& B) {
  // The weights add up to 256, so the shift keeps white at 255.
  const auto y = static_cast<uint8_t>((Red * 77 + Green * 150 + Blue * 29) >> 8);
  R = G = B = y;
  return y;
}

TMonochromeLookup::TMonochromeLookup(const HPALETTE& palette) : TColorLookup(palette) { colorCount_ = 2; }

uint8_t TMonochromeLookup::MapColor(uint8_t Red, uint8_t Green, uint8_t Blue, uint8_t& R, uint8_t& G, uint8_t& B) {
  // 32512 is 127 x 256: a mid grey of 127 still counts as black.
  const bool white = Red * 77 + Green * 150 + Blue * 29 > 32512;
  R = G = B = white ? 255 : 0;
  return white ? 1 : 0;
}

}  // namespace velto
