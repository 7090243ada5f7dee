#pragma once
// Pictures, a lookup that records what it is asked, and the serpentine driver the users of a
// ditherer run, shared by the ditherer tests.

#include <array>
#include <cstdint>
#include <random>
#include <vector>

#include "gif/color/ColorLookup.h"
#include "gif/color/DitherEngine.h"

namespace velto::test {

using TRgb = std::array<int, 3>;

struct TPicture {
  int width = 0;
  int height = 0;
  std::vector<TRgb> pixels;  // rows from the top
  const TRgb& At(int x, int y) const { return pixels[static_cast<size_t>(y * width + x)]; }
};

inline TPicture Flat(int width, int height, TRgb colour) {
  return {width, height, std::vector<TRgb>(static_cast<size_t>(width * height), colour)};
}

inline TPicture Random(int width, int height, uint32_t seed) {
  std::mt19937 rng(seed);
  TPicture picture = Flat(width, height, {});
  for (TRgb& p : picture.pixels)
    for (int& c : p) c = static_cast<int>(rng() % 256);
  return picture;
}

// Passes every request on and keeps the colour asked for, in call order.
class TRecordingLookup : public TColorLookup {
 public:
  explicit TRecordingLookup(TColorLookup& inner) : TColorLookup(nullptr), inner_(inner) { colorCount_ = inner.ColorCount(); }
  uint8_t MapColor(uint8_t Red, uint8_t Green, uint8_t Blue, uint8_t& R, uint8_t& G, uint8_t& B) override {
    asked.push_back({Red, Green, Blue});
    return inner_.MapColor(Red, Green, Blue, R, G, B);
  }
  std::vector<TRgb> asked;

 private:
  TColorLookup& inner_;
};

// Walks every row from the ditherer's current column in its direction, as the reductions do.
// The result holds one index per pixel, rows from the top.
inline std::vector<int> Dither(TDitherEngine& ditherer, const TPicture& picture) {
  std::vector<int> indices(picture.pixels.size(), -1);
  for (int y = 0; y < picture.height; ++y) {
    while (ditherer.CurrentX() >= 0 && ditherer.CurrentX() < picture.width) {
      const int x = ditherer.CurrentX();
      const TRgb& p = picture.At(x, y);
      uint8_t r, g, b;
      indices[static_cast<size_t>(y * picture.width + x)] =
          ditherer.DitherPixel(static_cast<uint8_t>(p[0]), static_cast<uint8_t>(p[1]), static_cast<uint8_t>(p[2]), r, g, b);
    }
    ditherer.EndRow();
  }
  return indices;
}

}  // namespace velto::test
