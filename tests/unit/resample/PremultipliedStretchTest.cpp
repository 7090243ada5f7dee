#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/graphics/Bitmap.h"
#include "resample/StretchPaths.h"
#include "resample/resample.h"
#include "tests/unit/resample/ResampleTestSupport.h"

// Pictures with alpha: resampled premultiplied, so transparent pixels lend no colour; opaque
// pictures give the 24-bit bytes exactly; the target has 32 bits per pixel.

namespace velto {
namespace {

using testing::Bgra;
using testing::BitmapRows;
using testing::Bytes;
using testing::Differences;
using testing::MakeBgra;
using testing::MakeTarget;

std::unique_ptr<TBitmap> StretchRows(const TBitmap& src, int width, int height, const FilterEntry& filter,
                                     const StretchOptions& path) {
  BitmapRows rows(src);
  auto dst = MakeTarget(width, height);
  StretchWith(rows, *dst, filter.Kernel, filter.Support, path);
  EXPECT_EQ(dst->PixelFormat(), pf32bit);
  return dst;
}

Bgra PixelAt(const TBitmap& bitmap, int x, int y) {
  const uint8_t* p = bitmap.ScanLine(y) + 4 * x;
  return {p[0], p[1], p[2], p[3]};
}

class PremultipliedStretchTest : public ::testing::TestWithParam<StretchOptions> {};

// Opaque white beside transparent red, across the columns and across the rows: where the two
// meet, the pixels fade out but stay white; no red creeps in from the pixels that have none.
TEST_P(PremultipliedStretchTest, TransparentPixelsLendNoColour) {
  const FilterEntry& lanczos = FilterTable[5];
  for (const bool across : {true, false}) {
    SCOPED_TRACE(across ? "side by side" : "one above the other");
    const auto src = MakeBgra(across ? 64 : 5, across ? 5 : 64, [across](int x, int y) {
      return (across ? x : y) < 32 ? Bgra{255, 255, 255, 255} : Bgra{0, 0, 255, 0};
    });
    const auto dst = StretchRows(*src, across ? 21 : 3, across ? 3 : 21, lanczos, GetParam());
    int faded = 0;  // pixels neither opaque nor transparent
    for (int y = 0; y < dst->Height(); ++y)
      for (int x = 0; x < dst->Width(); ++x) {
        const Bgra p = PixelAt(*dst, x, y);
        SCOPED_TRACE(::testing::Message() << "pixel " << x << "," << y << " alpha " << int(p.a));
        faded += p.a > 0 && p.a < 255;
        if (p.a < 8) continue;
        EXPECT_NEAR(p.b, 255, 2);
        EXPECT_NEAR(p.g, 255, 2);
        EXPECT_NEAR(p.r, 255, 2);
      }
    EXPECT_EQ(PixelAt(*dst, 0, 0).a, 255);
    EXPECT_EQ(PixelAt(*dst, dst->Width() - 1, dst->Height() - 1).a, 0);
    EXPECT_GT(faded, 0);
  }
}

// A flat half-transparent colour keeps its alpha exactly, and its colour is what the 24-bit path
// makes of the same flat colour (which carries the gain of the kernel's weights).
TEST_P(PremultipliedStretchTest, FlatColourKeepsItsAlpha) {
  const struct {
    int srcWidth, srcHeight, dstWidth, dstHeight;
  } sizes[] = {{11, 5, 21, 9}, {21, 4, 11, 3}, {54, 13, 17, 40}, {1, 1, 3, 2}};
  for (const auto& s : sizes) {
    const auto flat = MakeBgra(s.srcWidth, s.srcHeight, [](int, int) { return Bgra{200, 100, 50, 128}; });
    const auto bgr = testing::MakeBitmap(s.srcWidth, s.srcHeight, [](int, int) { return testing::Bgr{200, 100, 50}; });
    for (const FilterEntry& e : FilterTable) {
      SCOPED_TRACE(::testing::Message() << e.Name << ", " << s.srcWidth << "x" << s.srcHeight << " to " << s.dstWidth
                                        << "x" << s.dstHeight);
      const auto dst = StretchRows(*flat, s.dstWidth, s.dstHeight, e, GetParam());
      auto want = MakeTarget(s.dstWidth, s.dstHeight);
      StretchWith(*bgr, *want, e.Kernel, e.Support, GetParam());
      std::vector<uint8_t> colours, alphas;
      const std::vector<uint8_t> got = Bytes(*dst);
      for (size_t n = 0; n < got.size(); ++n) (n % 4 == 3 ? alphas : colours).push_back(got[n]);
      EXPECT_EQ(Differences(colours, Bytes(*want)), "");
      EXPECT_EQ(Differences(alphas, std::vector<uint8_t>(alphas.size(), 128)), "");
    }
  }
}

// Nothing to see gives nothing: every byte 0, whatever colours the transparent pixels held and
// whatever the kernel's negative lobes make of them (no NaN reaches a byte).
TEST_P(PremultipliedStretchTest, AllTransparentGivesZeros) {
  std::mt19937 random(3);
  const auto src = MakeBgra(37, 23, [&](int, int) {
    const uint32_t v = random();
    return Bgra{uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), 0};
  });
  for (const FilterEntry& e : FilterTable) {
    SCOPED_TRACE(e.Name);
    for (const auto& [width, height] : {std::pair{11, 7}, std::pair{80, 50}}) {
      const auto dst = StretchRows(*src, width, height, e, GetParam());
      EXPECT_EQ(Differences(Bytes(*dst), std::vector<uint8_t>(4 * size_t(width) * size_t(height), 0)), "");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, PremultipliedStretchTest, ::testing::ValuesIn(testing::AllPaths()),
                         testing::PathName);

// An opaque picture with alpha gives the 24-bit bytes of its colours, with alpha 255, on every
// path, instruction set and thread count: enlarged, reduced, kept, with every kernel.
TEST(OpaquePictureWithAlpha, SameColoursAsTwentyFourBits) {
  const struct {
    int srcWidth, srcHeight, dstWidth, dstHeight;
  } sizes[] = {{54, 13, 54, 13}, {211, 97, 64, 29}, {37, 61, 113, 190}, {301, 7, 17, 23}, {3, 2, 1, 1}};
  std::vector<StretchOptions> paths = {{StretchPath::Reference, SimdLevel::Sse2, 1}};
  for (SimdLevel level : testing::AvailableLevels())
    for (int threads : {1, 2, 3}) paths.push_back({StretchPath::Fast, level, threads});
  uint32_t seed = 1;
  for (const auto& s : sizes) {
    for (const FilterEntry& e : FilterTable) {
      SCOPED_TRACE(::testing::Message() << e.Name << ", " << s.srcWidth << "x" << s.srcHeight << " to " << s.dstWidth
                                        << "x" << s.dstHeight);
      const auto bgr = testing::MakeRandom(s.srcWidth, s.srcHeight, seed++);
      const auto bgra = testing::Opaque(*bgr);
      auto want = MakeTarget(s.dstWidth, s.dstHeight);
      StretchWith(*bgr, *want, e.Kernel, e.Support, {StretchPath::Reference, SimdLevel::Sse2, 1});
      const auto wantWithAlpha = testing::Opaque(*want);
      for (const StretchOptions& path : paths) {
        SCOPED_TRACE(::testing::Message() << (path.path == StretchPath::Reference ? "reference" : "fast") << " "
                                          << testing::LevelName(path.level) << ", " << path.threads << " threads");
        EXPECT_EQ(Differences(Bytes(*StretchRows(*bgra, s.dstWidth, s.dstHeight, e, path)), Bytes(*wantWithAlpha)), "");
      }
    }
  }
}

}  // namespace
}  // namespace velto
