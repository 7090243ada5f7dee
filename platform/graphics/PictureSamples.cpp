/*
 * Turns rows of blue-green-red(-alpha) pixels into the sample layout files store, red first.
 * SamplesOf gives how many output bytes each packed pixel takes.
 */
#include "platform/graphics/PictureSamples.h"

namespace velto {

int SamplesOf(PixelKind kind) {
  switch (kind) {
    case PixelKind::Grey:
      return 1;
    case PixelKind::GreyAlpha:
      return 2;
    case PixelKind::Rgb:
      return 3;
    case PixelKind::Rgba:
      return 4;
  }
  // Reached only for a value outside the four listed kinds, which is treated as RGB.
  return 3;
}

void PackSamples(const uint8_t* from, int inChannels, PixelKind kind, uint8_t* to, int width) noexcept {
  const auto alphaAt = [&](int x) -> uint8_t { return inChannels == 4 ? from[4 * x + 3] : 255; };
  for (int x = 0; x < width; ++x) {
    const uint8_t* pixel = from + inChannels * x;
    switch (kind) {
      case PixelKind::Grey:
        to[x] = pixel[1];
        break;
      case PixelKind::GreyAlpha:
        to[2 * x] = pixel[1];
        to[2 * x + 1] = alphaAt(x);
        break;
      case PixelKind::Rgb:
      // Grey kinds index the output by x, while the RGB kinds advance to; each call uses one
      // scheme throughout.
      case PixelKind::Rgba:
        *to++ = pixel[2];
        *to++ = pixel[1];
        *to++ = pixel[0];
        if (kind == PixelKind::Rgba) *to++ = alphaAt(x);
        break;
    }
  }
}

}  // namespace velto
