#pragma once
// A picture's rows in the sample order files store them: red, green, blue (or grey), then alpha.

#include <cstdint>

#include "platform/graphics/PictureCodec.h"

namespace velto {

// Samples per pixel of a kind: 1 grey, 2 grey and alpha, 3 RGB, 4 RGBA.
int SamplesOf(PixelKind kind);

// One row of blue-green-red(-alpha) pixels, inChannels bytes each, as 8-bit samples of kind;
// grey takes the green of pixels that are grey already, and a missing alpha is opaque.
void PackSamples(const uint8_t* from, int inChannels, PixelKind kind, uint8_t* to, int width) noexcept;

}  // namespace velto
