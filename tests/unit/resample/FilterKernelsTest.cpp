#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <string>

#include "resample/resample.h"

namespace velto {
namespace {

struct KernelPoint {
  const char* name;
  FilterKernel kernel;
  float x;
  float expected;  // compared to the float nearest the exact value
};

// Kernel     x       exact value
const KernelPoint kPoints[] = {
    {"Box", BoxKernel, 0.0f, 1.0f},
    {"Box", BoxKernel, 0.5f, 1.0f},
    {"Box", BoxKernel, -0.5f, 0.0f},
    {"Box", BoxKernel, -0.49f, 1.0f},
    {"Box", BoxKernel, 0.51f, 0.0f},
    {"Triangle", TriangleKernel, 0.0f, 1.0f},
    {"Triangle", TriangleKernel, 0.5f, 0.5f},
    {"Triangle", TriangleKernel, -0.5f, 0.5f},
    {"Triangle", TriangleKernel, 1.0f, 0.0f},
    {"Triangle", TriangleKernel, -1.5f, 0.0f},
    {"Hermite", HermiteKernel, 0.0f, 1.0f},
    {"Hermite", HermiteKernel, 0.25f, 0.84375f},
    {"Hermite", HermiteKernel, 0.5f, 0.5f},
    {"Hermite", HermiteKernel, -0.5f, 0.5f},
    {"Hermite", HermiteKernel, -1.0f, 0.0f},
    {"Hermite", HermiteKernel, 2.0f, 0.0f},
    {"Bell", BellKernel, 0.0f, 0.75f},
    {"Bell", BellKernel, 0.5f, 0.5f},
    {"Bell", BellKernel, -0.5f, 0.5f},
    {"Bell", BellKernel, 1.0f, 0.125f},
    {"Bell", BellKernel, -1.0f, 0.125f},
    {"Bell", BellKernel, 1.5f, 0.0f},
    {"Bell", BellKernel, -1.5f, 0.0f},
    {"B-Spline", BSplineKernel, 0.0f, float(2.0 / 3.0)},
    {"B-Spline", BSplineKernel, 1.0f, float(1.0 / 6.0)},
    {"B-Spline", BSplineKernel, -1.0f, float(1.0 / 6.0)},
    {"B-Spline", BSplineKernel, 1.5f, float(1.0 / 48.0)},
    {"B-Spline", BSplineKernel, -1.5f, float(1.0 / 48.0)},
    {"B-Spline", BSplineKernel, 2.0f, 0.0f},
    {"B-Spline", BSplineKernel, -2.0f, 0.0f},
    {"Mitchell", MitchellKernel, 0.0f, float(8.0 / 9.0)},
    {"Mitchell", MitchellKernel, 1.0f, float(1.0 / 18.0)},
    {"Mitchell", MitchellKernel, -1.0f, float(1.0 / 18.0)},
    {"Mitchell", MitchellKernel, 1.5f, float(-5.0 / 144.0)},
    {"Mitchell", MitchellKernel, -1.5f, float(-5.0 / 144.0)},
    {"Mitchell", MitchellKernel, 2.0f, 0.0f},
    {"Mitchell", MitchellKernel, -2.5f, 0.0f},
    {"Lanczos3", Lanczos3Kernel, 0.0f, 1.0f},
    {"Lanczos3", Lanczos3Kernel, 3.0f, 0.0f},
    {"Lanczos3", Lanczos3Kernel, -3.0f, 0.0f},
    {"Lanczos3", Lanczos3Kernel, 3.5f, 0.0f},
};

TEST(FilterKernels, ExactValuesAtTheEdgeCases) {
  for (const KernelPoint& p : kPoints) {
    SCOPED_TRACE(std::string(p.name) + " at " + std::to_string(p.x));
    EXPECT_EQ(p.kernel(p.x), p.expected);
  }
}

// Values between the edge cases, where every rounding step shows. Derived outside this program
// with exact rational arithmetic (Python's fractions module): the argument as the float nearest
// the decimal, every long double operation rounded to 64 significant bits and every stored float
// (t, t², t - 1.5, 2 - t, pi x, t / 3, SincPi's result) to 24, ties to even; pi and the fractions
// 2/3, 1/6, 16/3, -7/3, 32/3 to 64 bits; the sine from its series to 90 digits. The Lanczos3
// values stay the same when that sine is off by four units in its last place, and every order in
// which a long double fraction can be multiplied in gives the same floats. Arithmetic that strays
// misses by a unit or more: all in float (Mitchell and B-Spline at 0.7), t² not stored (Mitchell
// at 1.3 and 1.7, by some forty units), SincPi's result kept in long double (Lanczos3 at 1.3).
TEST(FilterKernels, ExactValuesAtOddArguments) {
  const float arguments[] = {0.3f, 0.7f, 1.3f, 1.7f, 2.6f};
  const struct {
    const char* name;
    FilterKernel kernel;
    float values[5];
  } kernels[] = {
      // Kernel                     0.3             0.7             1.3              1.7              2.6
      {"Box", BoxKernel,           {1.0f,           0.0f,           0.0f,            0.0f,            0.0f}},
      {"Triangle", TriangleKernel, {0x1.666666p-1f, 0x1.333334p-2f, 0.0f,            0.0f,            0.0f}},
      {"Hermite", HermiteKernel,   {0x1.916872p-1f, 0x1.ba5e38p-3f, 0.0f,            0.0f,            0.0f}},
      {"Bell", BellKernel,         {0x1.51eb84p-1f, 0x1.47ae16p-2f, 0x1.47ae1ep-6f,  0.0f,            0.0f}},
      {"B-Spline", BSplineKernel,  {0x1.2e2a54p-1f, 0x1.6485cep-2f, 0x1.d44f36p-5f,  0x1.26e97p-8f,   0.0f}},
      {"Lanczos3", Lanczos3Kernel, {0x1.b04dcp-1f,  0x1.57dea6p-2f, -0x1.237df8p-3f, -0x1.54ea22p-4f, 0x1.1cfaeep-6f}},
      {"Mitchell", MitchellKernel, {0x1.7b144p-1f,  0x1.3c791p-2f,  -0x1.ea9c7p-6f,  -0x1.3f7d3ap-6f, 0.0f}},
  };
  for (const auto& k : kernels) {
    for (size_t n = 0; n < std::size(arguments); ++n) {
      SCOPED_TRACE(std::string(k.name) + " at " + std::to_string(arguments[n]));
      EXPECT_EQ(k.kernel(arguments[n]), k.values[n]);
    }
  }
}

TEST(FilterKernels, Lanczos3ApproximateValues) {
  const struct {
    float x, expected;
  } points[] = {{0.5f, 0.6079f}, {-0.5f, 0.6079f}, {1.5f, -0.1351f}, {-1.5f, -0.1351f}, {2.5f, 0.0243f}, {-2.5f, 0.0243f}};
  for (const auto& p : points) {
    SCOPED_TRACE(p.x);
    EXPECT_NEAR(Lanczos3Kernel(p.x), p.expected, 1e-4);
  }
}

// pi x is rounded to a float before the sine, so the zeros at whole pixels are missed by a hair.
TEST(FilterKernels, Lanczos3IsTinyButNotZeroAtWholePixels) {
  for (float x : {1.0f, -1.0f, 2.0f, -2.0f}) {
    SCOPED_TRACE(x);
    const float w = Lanczos3Kernel(x);
    EXPECT_NE(w, 0.0f);
    EXPECT_LT(std::fabs(w), 1e-7f);
    EXPECT_GT(std::fabs(w), 1e-9f);
  }
}

TEST(FilterKernels, SincPi) {
  EXPECT_EQ(SincPi(0.0f), 1.0f);
  EXPECT_NEAR(SincPi(0.5f), 2.0 / M_PI, 1e-7);
  EXPECT_NEAR(SincPi(-0.5f), 2.0 / M_PI, 1e-7);
  EXPECT_NEAR(SincPi(1.0f / 6.0f), 3.0 / M_PI, 1e-7);
  // sin of the float nearest pi, over it: about -2.78e-8, not 0.
  EXPECT_NEAR(SincPi(1.0f), -2.7827534e-8, 1e-13);
}

// SincPi skips the long double sine where the double one decides the float result; it must
// never decide differently. Checked over a spread of the arguments Lanczos3 passes (0..3).
TEST(FilterKernels, SincPiAsWithTheLongDoubleSine) {
  constexpr long double kPi = 3.14159265358979323846264338327950288L;
  int checked = 0, differing = 0;
  for (float x = 1e-6f; x < 3.0f; x = std::nextafter(x + x * 3e-5f, 4.0f)) {
    const float y = static_cast<float>(kPi * x);
    const float expected = static_cast<float>(std::sin(static_cast<long double>(y)) / y);
    ++checked;
    if (SincPi(x) != expected && ++differing <= 3) ADD_FAILURE() << "SincPi(" << x << ")";
    if (SincPi(-x) != expected && ++differing <= 3) ADD_FAILURE() << "SincPi(" << -x << ")";
  }
  EXPECT_GT(checked, 400000);
}

TEST(FilterKernels, OnlyBoxDependsOnTheSign) {
  for (const FilterEntry& e : FilterTable) {
    if (e.Kernel == BoxKernel) continue;
    for (float x = 0.0f; x < 3.5f; x += 0.0625f) {
      SCOPED_TRACE(std::string(e.Name) + " at " + std::to_string(x));
      EXPECT_EQ(e.Kernel(x), e.Kernel(-x));
    }
  }
}

TEST(FilterKernels, ZeroFromTheSupportOn) {
  for (const FilterEntry& e : FilterTable) {
    for (float x : {e.Support + 1e-6f, e.Support + 0.25f, e.Support + 7.0f}) {
      SCOPED_TRACE(std::string(e.Name) + " at " + std::to_string(x));
      EXPECT_EQ(e.Kernel(x), 0.0f);
      EXPECT_EQ(e.Kernel(-x), 0.0f);
    }
  }
}

double SumAtOffset(FilterKernel kernel, float offset) {
  double sum = 0.0;
  for (int j = -8; j <= 8; ++j) sum += kernel(offset + float(j));
  return sum;
}

// A partition of unity, except Lanczos3, whose sum sags between whole pixels.
TEST(FilterKernels, SumsAtIntegerOffsets) {
  for (const FilterEntry& e : FilterTable) {
    if (e.Kernel == Lanczos3Kernel) continue;
    for (float offset : {0.0f, 0.125f, 0.25f, 0.375f, 0.5f, 0.8125f}) {
      SCOPED_TRACE(std::string(e.Name) + " at offset " + std::to_string(offset));
      EXPECT_NEAR(SumAtOffset(e.Kernel, offset), 1.0, 2e-7);
    }
  }
  EXPECT_NEAR(SumAtOffset(Lanczos3Kernel, 0.0f), 1.0, 2e-7);
  EXPECT_NEAR(SumAtOffset(Lanczos3Kernel, 0.25f), 0.99698, 1e-4);
  EXPECT_NEAR(SumAtOffset(Lanczos3Kernel, 0.5f), 0.99430, 1e-4);
  EXPECT_NEAR(SumAtOffset(Lanczos3Kernel, -0.5f), 0.99430, 1e-4);
}

TEST(FilterTable, EntriesInOrder) {
  const struct {
    const char* name;
    FilterKernel kernel;
    float support;
  } expected[kFilterCount] = {{"Box", BoxKernel, 0.5f},        {"Triangle", TriangleKernel, 1.0f},
                              {"Hermite", HermiteKernel, 1.0f}, {"Bell", BellKernel, 1.5f},
                              {"B-Spline", BSplineKernel, 2.0f}, {"Lanczos3", Lanczos3Kernel, 3.0f},
                              {"Mitchell", MitchellKernel, 2.0f}};
  for (int i = 0; i < kFilterCount; ++i) {
    SCOPED_TRACE(i);
    EXPECT_STREQ(FilterTable[i].Name, expected[i].name);
    EXPECT_EQ(FilterTable[i].Kernel, expected[i].kernel);
    EXPECT_EQ(FilterTable[i].Support, expected[i].support);
  }
}

}  // namespace
}  // namespace velto
