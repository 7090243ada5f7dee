// The ditherers' walk and arithmetic on pictures whose results are known by hand.

#include <gtest/gtest.h>

#include <memory>

#include "DitherTesting.h"
#include "gif/color/Ditherers.h"
#include "gif/color/FixedPalettes.h"
#include "gif/color/FloydSteinbergDitherer.h"
#include "gif/color/KernelDitherers.h"

namespace velto::test {
namespace {

const TDiffusionKind kAllKinds[] = {dkNearest, dkFloydSteinberg, dkStucki, dkSierra, dkJaJuNi, dkSteveArche, dkBurkes};

TEST(DitherEngine, WalksRowsInAlternatingDirections) {
  for (int width : {1, 4}) {
    SCOPED_TRACE(width);
    TNetscapeColorLookup cube(nullptr);
    TDitherEngine engine(width, cube);
    std::vector<int> visited;
    for (int row = 0; row < 3; ++row) {
      const int expectedStep = row % 2 == 0 ? 1 : -1;
      EXPECT_EQ(engine.Step(), expectedStep);
      EXPECT_EQ(engine.CurrentX(), expectedStep > 0 ? 0 : width - 1);
      while (engine.CurrentX() >= 0 && engine.CurrentX() < width) {
        visited.push_back(engine.CurrentX());
        uint8_t r, g, b;
        engine.DitherPixel(0, 0, 0, r, g, b);
      }
      engine.EndRow();
    }
    const std::vector<int> expected =
        width == 1 ? std::vector<int>{0, 0, 0} : std::vector<int>{0, 1, 2, 3, 3, 2, 1, 0, 0, 1, 2, 3};
    EXPECT_EQ(visited, expected);
  }
}

TEST(DitherEngine, NearestGivesTheLookupsColourWhateverTheDirection) {
  const TPicture picture = Random(7, 5, 11);
  TNetscapeColorLookup cube(nullptr);
  const std::unique_ptr<TDitherEngine> nearest = CreateDitherer(dkNearest, picture.width, cube);
  const std::vector<int> indices = Dither(*nearest, picture);
  for (size_t i = 0; i < indices.size(); ++i) {
    const TRgb& p = picture.pixels[i];
    ASSERT_EQ(indices[i], (p[0] + 3) / 51 * 36 + (p[1] + 3) / 51 * 6 + (p[2] + 3) / 51) << i;
  }
}

TEST(CreateDitherer, MakesTheDitherersOfEachKindAndNoneOutOfRange) {
  TNetscapeColorLookup cube(nullptr);
  const auto is = [&](TDiffusionKind kind, auto* typed) {
    const std::unique_ptr<TDitherEngine> made = CreateDitherer(kind, 5, cube);
    return made && dynamic_cast<decltype(typed)>(made.get()) != nullptr;
  };
  EXPECT_TRUE(is(dkFloydSteinberg, static_cast<TFloydSteinbergDitherer*>(nullptr)));
  EXPECT_TRUE(is(dkStucki, static_cast<TStuckiDitherer*>(nullptr)));
  EXPECT_TRUE(is(dkSierra, static_cast<TSierraDitherer*>(nullptr)));
  EXPECT_TRUE(is(dkJaJuNi, static_cast<TJaJuNiDitherer*>(nullptr)));
  EXPECT_TRUE(is(dkSteveArche, static_cast<TSteveArcheDitherer*>(nullptr)));
  EXPECT_TRUE(is(dkBurkes, static_cast<TBurkesDitherer*>(nullptr)));
  const std::unique_ptr<TDitherEngine> nearest = CreateDitherer(dkNearest, 5, cube);
  ASSERT_NE(nearest, nullptr);
  EXPECT_EQ(typeid(*nearest), typeid(TDitherEngine));
  EXPECT_EQ(CreateDitherer(static_cast<TDiffusionKind>(7), 5, cube), nullptr);
}

TEST(FloydSteinberg, FlatGrey25OnTheCube) {
  // The first row stays below the cube's first threshold 48; the second, walked right to left,
  // collects 3/16 + 5/16 + 1/16 of the errors above and tips over at its second pixel.
  for (int width : {2, 3, 6, 9}) {
    SCOPED_TRACE(width);
    TNetscapeColorLookup cube(nullptr);
    TRecordingLookup recorder(cube);
    TFloydSteinbergDitherer ditherer(width, recorder);
    const std::vector<int> indices = Dither(ditherer, Flat(width, 2, {25, 25, 25}));

    const int firstRow[] = {25, 36, 41, 43, 44, 44, 44, 44, 44};
    for (int x = 0; x < width; ++x) {
      EXPECT_EQ(recorder.asked[static_cast<size_t>(x)], (TRgb{firstRow[x], firstRow[x], firstRow[x]})) << x;
      EXPECT_EQ(indices[static_cast<size_t>(x)], 0) << x;
    }
    // Second row, in walking order: its first pixel is column width - 1.
    const auto secondRow = [&](int n) { return indices[static_cast<size_t>(2 * width - 1 - n)]; };
    EXPECT_EQ(secondRow(0), 0);
    EXPECT_EQ(secondRow(1), 43);
    if (width >= 6) {
      const int adjusted[] = {42, 68, 57};
      for (int n = 0; n < 3; ++n)
        EXPECT_EQ(recorder.asked[static_cast<size_t>(width + n)], (TRgb{adjusted[n], adjusted[n], adjusted[n]})) << n;
    }
  }
}

TEST(FloydSteinberg, OnePixelWideColumnGetsOnlyTheShareBelow) {
  // Nothing spreads sideways: each pixel gets 5/16 of the error above it.
  TNetscapeColorLookup cube(nullptr);
  TRecordingLookup recorder(cube);
  TFloydSteinbergDitherer ditherer(1, recorder);
  Dither(ditherer, Flat(1, 4, {25, 25, 25}));
  // 25; 25 + (125 + 8) div 16 = 33; 25 + (165 + 8) div 16 = 35; 25 + (175 + 8) div 16 = 36.
  const int expected[] = {25, 33, 35, 36};
  for (int y = 0; y < 4; ++y) EXPECT_EQ(recorder.asked[static_cast<size_t>(y)][0], expected[y]) << y;
}

TEST(DiffusionDitherers, PaletteColoursAreMappedExactlyWithoutError) {
  TPicture picture = Random(13, 6, 5);
  for (TRgb& p : picture.pixels)
    for (int& c : p) c = c / 51 * 51;
  for (TDiffusionKind kind : kAllKinds) {
    SCOPED_TRACE(static_cast<int>(kind));
    TNetscapeColorLookup cube(nullptr);
    TRecordingLookup recorder(cube);
    const std::vector<int> indices = Dither(*CreateDitherer(kind, picture.width, recorder), picture);
    std::vector<TRgb> walked;  // the picture in serpentine order, as the lookup must see it
    for (int y = 0; y < picture.height; ++y)
      for (int i = 0; i < picture.width; ++i) walked.push_back(picture.At(y % 2 == 0 ? i : picture.width - 1 - i, y));
    EXPECT_EQ(recorder.asked, walked);
    for (size_t i = 0; i < indices.size(); ++i) {
      const TRgb& p = picture.pixels[i];
      ASSERT_EQ(indices[i], p[0] / 51 * 36 + p[1] / 51 * 6 + p[2] / 51) << i;
    }
  }
}

TEST(DiffusionDitherers, AdjustedValuesAreClampedAndTheErrorTakenFromTheClampedValue) {
  // Black and white: 200 becomes white (error -55), 60 black (error +60). The next pixel's
  // 7/16 share pushes it beyond the range; clamped, it maps exactly and passes on no error, so
  // the third pixel arrives unchanged.
  struct {
    int first, second, clampedTo;
  } const kCases[] = {{200, 0, 0}, {60, 255, 255}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.first);
    TMonochromeLookup mono(nullptr);
    TRecordingLookup recorder(mono);
    TPicture picture = Flat(3, 1, {100, 100, 100});
    picture.pixels[0] = {c.first, c.first, c.first};
    picture.pixels[1] = {c.second, c.second, c.second};
    TFloydSteinbergDitherer ditherer(3, recorder);
    Dither(ditherer, picture);
    EXPECT_EQ(recorder.asked[1], (TRgb{c.clampedTo, c.clampedTo, c.clampedTo}));
    EXPECT_EQ(recorder.asked[2], (TRgb{100, 100, 100}));
  }
}

TEST(DiffusionDitherers, WeightedSumsRoundTowardZero) {
  // Everything maps to the one grey 100. 97 leaves the error -3, so the next pixel receives
  // 7 x -3 = -21 sixteenths: (-21 + 8) div 16 truncates to 0 where flooring would give -1. The
  // mirror case, 103 leaving +3, adds (21 + 8) div 16 = 1.
  TFastColorLookup lookup(CreatePalette({{100, 100, 100, 0}}));
  TRecordingLookup recorder(lookup);
  TPicture picture = Flat(4, 1, {100, 100, 100});
  picture.pixels[0] = {97, 97, 97};
  picture.pixels[2] = {103, 103, 103};
  TFloydSteinbergDitherer ditherer(4, recorder);
  Dither(ditherer, picture);
  EXPECT_EQ(recorder.asked[1][0], 100);
  EXPECT_EQ(recorder.asked[3][0], 101);
}

}  // namespace
}  // namespace velto::test
