#include <cmath>

#include "resample/resample.h"

// Number model of every kernel: arguments, results and the stored intermediates t = |x|, t², t - 1.5,
// 2 - t and pi x are floats; everything else is evaluated in long double (80-bit on x86-64), the
// fractions and pi included, and the result is rounded to a float once, on return.

namespace velto {

namespace {

constexpr long double kPi = 3.14159265358979323846264338327950288L;
constexpr long double kTwoThirds = 2.0L / 3.0L;
constexpr long double kOneSixth = 1.0L / 6.0L;
constexpr long double kSixteenThirds = 16.0L / 3.0L;
constexpr long double kMinusSevenThirds = -7.0L / 3.0L;
constexpr long double kThirtyTwoThirds = 32.0L / 3.0L;

float Square(float t) { return static_cast<float>(static_cast<long double>(t) * t); }

}  // namespace

float BoxKernel(float x) {
  // Half-open, so that neighbouring target pixels never both take a source pixel at +-0.5.
  return (-0.5f < x && x <= 0.5f) ? 1.0f : 0.0f;
}

float TriangleKernel(float x) {
  const float t = std::fabs(x);
  if (t < 1.0f) return static_cast<float>(1.0L - t);
  return 0.0f;
}

float HermiteKernel(float x) {
  const float t = std::fabs(x);
  if (t < 1.0f) return static_cast<float>((2.0L * t - 3.0L) * Square(t) + 1.0L);
  return 0.0f;
}

float BellKernel(float x) {
  const float t = std::fabs(x);
  if (t < 0.5f) return static_cast<float>(0.75L - Square(t));
  if (t < 1.5f) {
    const float u = static_cast<float>(t - 1.5L);
    return static_cast<float>(0.5L * u * u);
  }
  return 0.0f;
}

float BSplineKernel(float x) {
  const float t = std::fabs(x);
  if (t < 1.0f) {
    const float tt = Square(t);
    return static_cast<float>(0.5L * tt * t - tt + kTwoThirds);
  }
  if (t < 2.0f) {
    const float u = static_cast<float>(2.0L - t);
    return static_cast<float>(kOneSixth * (static_cast<long double>(u) * u * u));
  }
  return 0.0f;
}

float SincPi(float x) {
  if (x == 0.0f) return 1.0f;
  const float y = static_cast<float>(kPi * x);
  // The long double sine costs more than everything else in building the contributor lists.
  // The double one is within one unit in its last place of the true sine; when both ends of
  // that interval give the same float quotient, so does the long double sine, which is then
  // not needed. (Over every float y of magnitude up to 10.5, more than Lanczos3 reaches, this
  // takes the long double sine twice and gives the long double result every time.)
  const double sine = std::sin(static_cast<double>(y));
  const float low = static_cast<float>(std::nextafter(sine, -HUGE_VAL) / static_cast<long double>(y));
  const float high = static_cast<float>(std::nextafter(sine, HUGE_VAL) / static_cast<long double>(y));
  if (low == high) return low;
  return static_cast<float>(std::sin(static_cast<long double>(y)) / y);
}

float Lanczos3Kernel(float x) {
  const float t = std::fabs(x);
  if (t >= 3.0f) return 0.0f;
  return static_cast<float>(static_cast<long double>(SincPi(t)) * SincPi(static_cast<float>(t / 3.0L)));
}

// Mitchell-Netravali with B = C = 1/3.
float MitchellKernel(float x) {
  const float t = std::fabs(x);
  if (t < 1.0f) {
    const float tt = Square(t);
    return static_cast<float>((7.0L * (static_cast<long double>(tt) * t) - 12.0L * tt + kSixteenThirds) / 6.0L);
  }
  if (t < 2.0f) {
    const float tt = Square(t);
    return static_cast<float>(
        (kMinusSevenThirds * (static_cast<long double>(tt) * t) + 12.0L * tt - 20.0L * t + kThirtyTwoThirds) / 6.0L);
  }
  return 0.0f;
}

// Name        Kernel          Support
const std::array<FilterEntry, kFilterCount> FilterTable = {{
    {"Box", BoxKernel, 0.5f},
    {"Triangle", TriangleKernel, 1.0f},
    {"Hermite", HermiteKernel, 1.0f},
    {"Bell", BellKernel, 1.5f},
    {"B-Spline", BSplineKernel, 2.0f},
    {"Lanczos3", Lanczos3Kernel, 3.0f},
    {"Mitchell", MitchellKernel, 2.0f},
}};

}  // namespace velto
