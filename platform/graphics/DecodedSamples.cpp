#include "platform/graphics/DecodedSamples.h"

#include <algorithm>
#include <utility>

namespace velto {

// Converts decoder samples to 8 bits, makes premultiplied alpha straight and reorders channels,
// each in one pass over a flat buffer.
void RoundSamplesTo8Bits(const uint16_t* from, size_t count, int bits, uint8_t* to) {
  const uint32_t max = (uint32_t(1) << bits) - 1;
  for (size_t i = 0; i < count; ++i) {
    const uint32_t sample = std::min<uint32_t>(from[i], max);  // a decoder's stray high bits
    // With 10 bits, max is 1023: sample 3 gives (765 + 511) / 1023 = 1, and 1023 gives 255.
    to[i] = static_cast<uint8_t>((sample * 255 + max / 2) / max);
  }
}

void UnpremultiplyAlpha(uint8_t* pixels, size_t count) {
  for (size_t i = 0; i < count; ++i, pixels += 4) {
    const uint32_t alpha = pixels[3];
    // Opaque pixels are already straight and skip the division.
    if (alpha == 255) continue;
    for (int c = 0; c < 3; ++c)
      pixels[c] = alpha == 0 ? 0 : static_cast<uint8_t>(std::min<uint32_t>((pixels[c] * 255 + alpha / 2) / alpha, 255));
  }
}

void SwapRedAndBlue(uint8_t* pixels, size_t count, int channels) {
  for (size_t i = 0; i < count; ++i, pixels += channels) std::swap(pixels[0], pixels[2]);
}

}  // namespace velto
