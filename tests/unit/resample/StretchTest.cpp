#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/graphics/Bitmap.h"
#include "resample/StretchPaths.h"
#include "resample/resample.h"
#include "tests/unit/resample/ResampleTestSupport.h"

namespace velto {
namespace {

using testing::Bytes;
using testing::MakeGrey;
using testing::MakeRandom;
using testing::MakeTarget;
using Grid = std::vector<std::vector<int>>;

const FilterEntry& Filter(const char* name) {
  for (const FilterEntry& e : FilterTable)
    if (std::string(e.Name) == name) return e;
  throw std::logic_error(name);
}

// The grey levels of a bitmap whose three bytes agree in every pixel.
Grid GreyLevels(const TBitmap& bitmap) {
  Grid rows;
  for (int y = 0; y < bitmap.Height(); ++y) {
    const uint8_t* row = bitmap.ScanLine(y);
    rows.emplace_back();
    for (int x = 0; x < bitmap.Width(); ++x) {
      EXPECT_TRUE(row[3 * x] == row[3 * x + 1] && row[3 * x] == row[3 * x + 2]) << "pixel " << x << "," << y;
      rows.back().push_back(row[3 * x]);
    }
  }
  return rows;
}

Grid Uniform(int width, int height, int value) { return Grid(height, std::vector<int>(width, value)); }

// Every behaviour below must hold on each path, so each test runs on all of them.
class StretchTest : public ::testing::TestWithParam<StretchOptions> {
 protected:
  Grid Run(const Grid& source, int width, int height, const char* filter) {
    auto src = MakeGrey(source);
    auto dst = MakeTarget(width, height);
    StretchWith(*src, *dst, Filter(filter).Kernel, Filter(filter).Support, GetParam());
    return GreyLevels(*dst);
  }
};

TEST_P(StretchTest, EnlargingTwoToThreeWithTriangleAverages) {
  EXPECT_EQ(Run({{10, 30}}, 3, 1, "Triangle"), Grid({{10, 20, 30}}));
}

TEST_P(StretchTest, SameSizeReproducesTheSourceWithInterpolatingKernels) {
  for (const char* filter : {"Box", "Triangle", "Hermite", "Lanczos3"}) {
    SCOPED_TRACE(filter);
    auto src = MakeRandom(54, 13, 7);
    auto dst = MakeTarget(54, 13);
    StretchWith(*src, *dst, Filter(filter).Kernel, Filter(filter).Support, GetParam());
    EXPECT_EQ(Bytes(*dst), Bytes(*src));
  }
}

TEST_P(StretchTest, SameSizeBlursASpikeWithSmoothingKernels) {
  const Grid spike(4, {0, 0, 0, 0, 200, 0, 0, 0, 0});
  const struct {
    const char* filter;
    std::vector<int> row;
  } cases[] = {{"Bell", {0, 0, 0, 25, 150, 25, 0, 0, 0}},
               {"B-Spline", {0, 0, 0, 33, 133, 33, 0, 0, 0}},
               {"Mitchell", {0, 0, 0, 11, 178, 11, 0, 0, 0}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.filter);
    EXPECT_EQ(Run(spike, 9, 4, c.filter), Grid(4, c.row));
  }
}

TEST_P(StretchTest, UniformImageEnlargedElevenToTwentyOne) {
  for (int value : {255, 128}) {
    SCOPED_TRACE(value);
    // Lanczos3's weights fall short of 1 between whole pixels: the odd columns lose a level.
    std::vector<int> lanczos;
    for (int x = 0; x < 21; ++x) lanczos.push_back(x % 2 == 0 ? value : value - 1);
    EXPECT_EQ(Run(Uniform(11, 5, value), 21, 5, "Lanczos3"), Grid(5, lanczos));
    for (const FilterEntry& e : FilterTable) {
      if (e.Kernel == Lanczos3Kernel) continue;
      SCOPED_TRACE(e.Name);
      EXPECT_EQ(Run(Uniform(11, 5, value), 21, 5, e.Name), Uniform(21, 5, value));
    }
  }
}

TEST_P(StretchTest, UniformImageReducedTwentyOneToEleven) {
  EXPECT_EQ(Run(Uniform(21, 4, 255), 11, 4, "Lanczos3"), Uniform(11, 4, 254));
  for (const FilterEntry& e : FilterTable) {
    if (e.Kernel == Lanczos3Kernel) continue;
    SCOPED_TRACE(e.Name);
    EXPECT_EQ(Run(Uniform(21, 4, 255), 11, 4, e.Name), Uniform(11, 4, 255));
  }
}

// Bell at the same size takes 1/8 of each neighbour. Off the left edge the neighbour is the
// mirror without the edge pixel (-1 reads 1); off the right edge the edge pixel itself (5 reads 4).
TEST_P(StretchTest, EdgesReflectDifferently) {
  EXPECT_EQ(Run({{0, 80, 0, 0, 0}}, 5, 1, "Bell")[0][0], 20);
  EXPECT_EQ(Run({{0, 0, 0, 80, 0}}, 5, 1, "Bell")[0][4], 10);
  EXPECT_EQ(Run({{0}, {80}, {0}, {0}, {0}}, 1, 5, "Bell")[0][0], 20);
  EXPECT_EQ(Run({{0}, {0}, {0}, {80}, {0}}, 1, 5, "Bell")[4][0], 10);
}

// One source pixel gives scale target / 1: the second target centre sits half a source pixel
// out, where Lanczos3's weights add up to about 0.9943 (128 gives 127). With any other scale
// it would sit on a whole pixel and keep 128.
TEST_P(StretchTest, OnePixelSourceScalesByTheTargetSize) {
  EXPECT_EQ(Run({{128}}, 2, 1, "Lanczos3"), Grid({{128, 127}}));
  EXPECT_EQ(Run({{128}}, 1, 2, "Lanczos3"), Grid({{128}, {127}}));
  EXPECT_EQ(Run({{90}}, 7, 3, "Triangle"), Uniform(7, 3, 90));
}

// A one-pixel target from a longer source scales by 1 / source size: Triangle over 3 pixels,
// widened 3 times, weighs 10, 20, 30 (mirrored at both ends) as 1/3 * 10 + 2/9 * 40 + 1/9 * 60.
TEST_P(StretchTest, OnePixelTargetFromALongerSource) {
  EXPECT_EQ(Run({{10, 20, 30}}, 1, 1, "Triangle"), Grid({{19}}));
  EXPECT_EQ(Run({{10}, {20}, {30}}, 1, 1, "Triangle"), Grid({{19}}));
}

// Reducing 3 to 2 with B-Spline reaches 4 pixels out: -3 mirrors to 3, still outside a 3-pixel
// source, and reads the edge pixel 2. Target 0 = 2 * 96/12 + 2 * 96/96 = 18.
TEST_P(StretchTest, IndexStillOutsideAfterTheReflectionReadsTheEdgePixel) {
  EXPECT_EQ(Run({{0, 0, 96}}, 2, 1, "B-Spline")[0][0], 18);
}

// A kernel of 1/2 at distance 1 and 172961 * 2^-42 at 0 makes target column 1 of [201, 97] the
// sum 100.5 + 2^-18 + 2^-42: rounded once it becomes 100.5 + 2^-17, 101, where a product rounded
// first (to 2^-18) leaves a tie that goes back to 100.5, 100. The one-row vertical pass weighs
// the same pixel 1/2 and 172961 * 2^-42 again: 51 (50 from 100).
float TieBreakingKernel(float x) {
  if (x == 1.0f) return 0.5f;
  return x == 0.0f ? std::ldexp(172961.0f, -42) : 0.0f;
}

TEST_P(StretchTest, EachSumIsRoundedOnce) {
  auto src = MakeGrey({{201, 97}});
  auto dst = MakeTarget(2, 1);
  StretchWith(*src, *dst, TieBreakingKernel, 1.0f, GetParam());
  EXPECT_EQ(GreyLevels(*dst), Grid({{25, 51}}));
}

// 3/2 of a pixel less 1/2 of the one before it (above, or to the left; before the first comes
// the second): every sum of two bytes is exact in a float, and two equal pixels stay as they are.
float ThreeHalvesLessHalfTheOneBefore(float x) { return x == 0.0f ? 1.5f : x == 1.0f ? -0.5f : 0.0f; }

// Two pixels a, b give 3a/2 - b/2 and 3b/2 - a/2. Lying one above the other (each row uniform)
// the sums are the vertical pass's and the horizontal one only copies; side by side (each column
// uniform) the other way round.
TEST_P(StretchTest, SumsRoundHalfToEvenAndClamp) {
  const struct {
    int a, b;
    int first, second;
  } cases[] = {
      {67, 0, 100, 0},    // 100.5 to the even 100; -33.5 to 0
      {68, 1, 102, 0},    // 101.5 to the even 102; -32.5 to 0
      {1, 2, 0, 2},       // 0.5 to 0; 2.5 to 2
      {1, 0, 2, 0},       // 1.5 to 2; -0.5 to 0
      {170, 1, 254, 0},   // 254.5 to 254
      {170, 3, 254, 0},   // 253.5 to 254
      {200, 0, 255, 0},   // 300 to 255
      {255, 255, 255, 255},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.a << ", " << c.b);
    auto above = MakeGrey({{c.a, c.a}, {c.b, c.b}});
    auto dst = MakeTarget(2, 2);
    StretchWith(*above, *dst, ThreeHalvesLessHalfTheOneBefore, 1.0f, GetParam());
    EXPECT_EQ(GreyLevels(*dst), Grid({{c.first, c.first}, {c.second, c.second}})) << "one above the other";

    auto beside = MakeGrey({{c.a, c.b}, {c.a, c.b}});
    StretchWith(*beside, *dst, ThreeHalvesLessHalfTheOneBefore, 1.0f, GetParam());
    EXPECT_EQ(GreyLevels(*dst), Grid({{c.first, c.second}, {c.first, c.second}})) << "side by side";
  }
}

TEST_P(StretchTest, ChannelsAreFilteredApart) {
  auto src = testing::MakeBitmap(2, 1, [](int x, int) {
    return x == 0 ? testing::Bgr{10, 100, 200} : testing::Bgr{30, 50, 0};
  });
  auto dst = MakeTarget(3, 1);
  StretchWith(*src, *dst, TriangleKernel, 1.0f, GetParam());
  EXPECT_EQ(Bytes(*dst), std::vector<uint8_t>({10, 100, 200, 20, 75, 100, 30, 50, 0}));
}

TEST_P(StretchTest, SourceAndTargetAreSetToTwentyFourBits) {
  auto src = MakeGrey({{0, 255, 0}, {255, 0, 255}});
  src->SetPixelFormat(pf8bit);
  const TColor topLeft = src->Pixel(0, 0), centre = src->Pixel(1, 0);
  auto dst = MakeTarget(3, 2);
  dst->SetPixelFormat(pf8bit);
  StretchWith(*src, *dst, BoxKernel, 0.5f, GetParam());
  EXPECT_EQ(src->PixelFormat(), pf24bit);
  EXPECT_EQ(dst->PixelFormat(), pf24bit);
  EXPECT_EQ(dst->Pixel(0, 0), topLeft);
  EXPECT_EQ(dst->Pixel(1, 0), centre);
}

TEST_P(StretchTest, EmptySourceOrTargetIsRefused) {
  const struct {
    int srcWidth, srcHeight, dstWidth, dstHeight;
    const char* message;
  } cases[] = {{0, 5, 3, 3, "源位图太小！"}, {5, 0, 3, 3, "源位图太小！"}, {0, 0, 0, 0, "源位图太小！"},
               {5, 5, 0, 3, "目标位图太小！"}, {5, 5, 3, 0, "目标位图太小！"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.srcWidth << "x" << c.srcHeight << " to " << c.dstWidth << "x" << c.dstHeight);
    auto src = MakeTarget(c.srcWidth, c.srcHeight);
    auto dst = MakeTarget(c.dstWidth, c.dstHeight);
    try {
      StretchWith(*src, *dst, Lanczos3Kernel, 3.0f, GetParam());
      ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
    EXPECT_EQ(dst->Width(), c.dstWidth);
    EXPECT_EQ(dst->Height(), c.dstHeight);
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, StretchTest, ::testing::ValuesIn(testing::AllPaths()), testing::PathName);

TEST(StretchPath, EnvironmentForcesTheReference) {
  const struct {
    const char* value;  // nullptr: unset
    StretchPath path;
  } cases[] = {{nullptr, StretchPath::Fast}, {"", StretchPath::Fast}, {"0", StretchPath::Fast},
               {"1", StretchPath::Reference}, {"yes", StretchPath::Reference}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "(unset)");
    if (c.value)
      setenv("VELTO_RESAMPLE_REFERENCE", c.value, 1);
    else
      unsetenv("VELTO_RESAMPLE_REFERENCE");
    EXPECT_EQ(StretchPathFromEnvironment(), c.path);
  }
  unsetenv("VELTO_RESAMPLE_REFERENCE");
}

}  // namespace
}  // namespace velto
