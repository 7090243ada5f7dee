#pragma once
// Rows as the decoders of deep pictures and of premultiplied alpha hand them out (HEIF, AVIF),
// made into the program's rows: 8 bits a channel, alpha straight.

#include <cstddef>
#include <cstdint>

namespace velto {

// count samples of bits significant bits (9..16, the rest zero) to the nearest 8-bit values:
// sample * 255 / (2^bits - 1), rounded, so that black and white stay exact and each value goes
// to its nearest (a shift would cut a 10-bit 3, three quarters of a step, to 0).
void RoundSamplesTo8Bits(const uint16_t* from, size_t count, int bits, uint8_t* to);

// Pixels of 4 bytes, alpha last, whose colours are multiplied by their alpha, made straight:
// colour * 255 / alpha, rounded to nearest and at most 255; a transparent pixel's colour is 0.
void UnpremultiplyAlpha(uint8_t* pixels, size_t count);

// Pixels of channels (3 or 4) bytes in red-green-blue order turned to blue-green-red, in place.
void SwapRedAndBlue(uint8_t* pixels, size_t count, int channels);

}  // namespace velto
