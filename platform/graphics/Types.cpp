#include "platform/graphics/Types.h"

namespace velto {

int32_t MulDiv(int32_t a, int32_t b, int32_t c) {
  if (c == 0) return -1;
  const int64_t product = static_cast<int64_t>(a) * b;
  // Round half away from zero: add half the divisor with the sign of the quotient.
  const int64_t half = (c < 0 ? -static_cast<int64_t>(c) : c) / 2;
  const int64_t numerator = (product < 0) != (c < 0) ? product - half : product + half;
  return static_cast<int32_t>(numerator / c);
}

}  // namespace velto
