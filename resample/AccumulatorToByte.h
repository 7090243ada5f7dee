#pragma once
// Step V of the reference: the accumulator clamped to 0..255 and rounded to the nearest byte,
// ties to the even one. The vector passes convert their lanes the same way.

#include <math.h>

#include <cstdint>

namespace velto {

inline uint8_t AccumulatorToByte(float value) {
  if (value > 255.0f) return 255;
  if (value < 0.0f) return 0;
  // The default rounding mode, to nearest with ties to even, as the vector conversion uses.
  return static_cast<uint8_t>(nearbyintf(value));
}

}  // namespace velto
