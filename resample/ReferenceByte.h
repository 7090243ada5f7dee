#pragma once
// One byte of a target pixel exactly as defined, for the few bytes the fast path's float sums
// cannot settle. Declared apart and free of library templates: the vector passes, compiled for
// other instruction sets, call it.

#include <cstddef>
#include <cstdint>

#include "resample/Contributor.h"

namespace velto {

// The values base[Pixel * stride] of the contributors first..last-1, summed as the reference
// sums them, then turned into a byte.
uint8_t ReferenceByte(const Contributor* first, const Contributor* last, const uint8_t* base, ptrdiff_t stride);

// The same for pixels with alpha (PremultipliedPixel.h): base[Pixel * stride] are the contributors'
// blue, green, red, alpha. The whole target pixel into out[0..3]; and colour byte channel (0..2)
// alone, with the gain its alpha gave.
void ReferencePremultipliedPixel(const Contributor* first, const Contributor* last, const uint8_t* base,
                                 ptrdiff_t stride, uint8_t* out);
uint8_t ReferencePremultipliedByte(const Contributor* first, const Contributor* last, const uint8_t* base,
                                   ptrdiff_t stride, int channel, float gain);

}  // namespace velto
