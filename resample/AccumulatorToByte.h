#pragma once
// Step V of both passes: the accumulator clamped to 0..255 and rounded to the nearest byte, ties
// to the even one. Also compiled into the vector passes, for their last few pixels of a row,
// hence internal linkage.

#include <math.h>

#include <cstdint>

namespace velto {
namespace {

inline uint8_t AccumulatorToByte(float value) {
  if (value > 255.0f) return 255;
  if (value < 0.0f) return 0;
  // The default rounding mode, to nearest with ties to even, as the vector conversion uses. The C
  // function, not std::nearbyint: an inline library function compiled into the AVX2 file could
  // be the copy the linker keeps for everyone.
  return static_cast<uint8_t>(nearbyintf(value));
}

}  // namespace
}  // namespace velto
