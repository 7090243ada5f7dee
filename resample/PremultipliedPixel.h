#pragma once
// The arithmetic of pixels with alpha, as the reference does it; the vector passes do the same
// float operations on the same values, lane by lane (SimdPasses.h). A source pixel (c, a) enters the sums as
// the alpha fraction q = a * (1/255) and the premultiplied colour p = c * q, each rounded to a
// float; with a = 255, q is exactly 1 and p exactly c. A target pixel has five sums over its
// list: p of each colour, added as the 24-bit bytes are (ReferenceByte.h), and q and the weights,
// added in plain float arithmetic in list order, as a vector lane adds them, so that both paths
// hold the same q and weight sums to the bit.
//
// The weights of a list do not add up to exactly 1, and the 24-bit bytes carry that gain. So do
// these colours: alpha comes out as the share of the weights that q takes, 255 * sum_q / W, and
// the colour as sum_p * W / sum_q. An opaque list has sum_q == W to the bit, alpha 255 and the
// colour factor exactly 1: the colour bytes are then the 24-bit path's bytes.
//
// Internal linkage and no library templates: the vector passes, compiled for other instruction
// sets, include this too.

#include <xmmintrin.h>

#include <cstdint>

namespace velto {
namespace {

constexpr float kAlphaFraction = 1.0f / 255.0f;
static_assert(255.0f * kAlphaFraction == 1.0f, "an opaque pixel must enter the sums unchanged");

// A sum's value clamped to 0..255 (a NaN to 0), then rounded to the nearest byte, ties to the even
// one, as the vector conversions round.
inline float ClampToBytes(float value) {
  if (!(value >= 0.0f)) return 0.0f;
  return value > 255.0f ? 255.0f : value;
}

inline uint8_t NearestByte(float clamped) { return static_cast<uint8_t>(_mm_cvtss_si32(_mm_set_ss(clamped))); }

// The alpha byte of a target pixel and the factor that turns its premultiplied colour sums into
// straight colour; factor 0 for a pixel that comes out transparent, whose colour is then 0 too.
struct AlphaAndGain {
  uint8_t alpha;
  float gain;
};

inline AlphaAndGain SettleAlpha(float fractionSum, float weightSum) {
  const uint8_t alpha = NearestByte(ClampToBytes(fractionSum / weightSum * 255.0f));
  return {alpha, alpha == 0 ? 0.0f : weightSum / fractionSum};
}

inline uint8_t ColourByte(float premultipliedSum, float gain) {
  return NearestByte(ClampToBytes(premultipliedSum * gain));
}

}  // namespace
}  // namespace velto
