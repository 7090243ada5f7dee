#include "resample/TrustedDistance.h"

#include <algorithm>
#include <cmath>

// Why the distance holds. Take a list's values c_k (0..255) and weights w_k, the products
// p_k = c_k * w_k and the real partial sums T_k = p_1 + ... + p_k. As every value is 0..255, T_k
// lies between -255 times the negative weights among w_1..w_k and 255 times the positive ones:
// |T_k| <= B_k, the larger of the two.
//
//   defined sum  a_k = R(a_{k-1} + p_k): product and sum on the x87 (the product exact, the sum
//                rounded to 64 bits, or to 53 under a narrower precision control), then rounded to
//                a float when stored: |R(x) - x| <= v|x| + eta with v = 2^-24 + 2^-52.
//   float sum    f_k = RN(f_{k-1} + RN(p_k)): |RN(x) - x| <= u|x| + eta with u = 2^-24.
//
// eta = 2^-100 is far more than anything lost below the normal float range (2^-150 for a
// subnormal result, under 2^-118 where the processor flushes subnormal operands or results to
// zero). With e_k = a_k - T_k, g_k = f_k - T_k and the product's error q_k = u * 255|w_k| + eta:
//
//   |e_k| <= |e_{k-1}| + v (B_k + |e_{k-1}|) + eta
//   |g_k| <= |g_{k-1}| + q_k + u (B_k + |g_{k-1}| + q_k) + eta
//
// so |a_n - f_n| <= E, the sum of both bounds. Step V clamps to 0..255 and rounds to the
// nearest whole number n. Say the clamped f_n lies less than 1/2 - E from n. If f_n is inside
// 0..255, a_n lies strictly between n - 1/2 and n + 1/2 and becomes n too (clamped or not); if
// f_n is above 255, n is 255 and a_n > 254.5 becomes 255; below 0 likewise 0. So any float sum
// whose clamped value is closer than 1/2 - E to the byte it becomes gives the defined byte.
//
// The vector passes measure that distance in float arithmetic, exactly: the clamped value and
// the whole number it rounds to lie in 0..255 within 1/2 of each other. E is computed in doubles
// and enlarged by a factor that covers their rounding errors; when E reaches 1/2 (weights far
// beyond any kernel's), nothing is trusted.

namespace velto {

namespace {

constexpr double kFloatRounding = 0x1p-24;              // u
constexpr double kDefinedRounding = 0x1p-24 + 0x1p-52;  // v
constexpr double kTinyLoss = 0x1p-100;                  // eta

}  // namespace

float TrustedDistance(const Contributor* first, const Contributor* last) {
  double positive = 0.0, negative = 0.0;                          // 255 times the weights so far, by sign
  double largestSum = 0.0, definedError = 0.0, floatError = 0.0;  // B_k, |e_k|, |g_k|
  for (const Contributor* c = first; c != last; ++c) {
    const double largestProduct = 255.0 * std::fabs(double(c->Weight));
    (c->Weight < 0.0f ? negative : positive) += largestProduct;
    largestSum = std::max(positive, negative);
    definedError += kDefinedRounding * (largestSum + definedError) + kTinyLoss;
    const double productError = kFloatRounding * largestProduct + kTinyLoss;
    floatError += productError + kFloatRounding * (largestSum + floatError + productError) + kTinyLoss;
  }
  // Each of the n steps above rounds a few sums of positive terms, each by at most 2^-53.
  const double cushion = 1.0 + 0x1p-50 * double(last - first + 1);
  const double distance = 0.5 - (definedError + floatError) * cushion;
  if (!(distance > 0.0)) return 0.0f;  // a NaN weight too
  const float trusted = static_cast<float>(distance);
  return trusted > distance ? std::nextafter(trusted, 0.0f) : trusted;
}

std::vector<float> TrustedDistances(const ContributorLists& lists) {
  std::vector<float> distances;
  distances.reserve(size_t(lists.Count()));
  for (int i = 0; i < lists.Count(); ++i)
    distances.push_back(TrustedDistance(lists.Items() + lists.Starts()[i], lists.Items() + lists.Starts()[i + 1]));
  return distances;
}

}  // namespace velto
