// Every diffusion ditherer against a plain reference: whole-picture error planes, each pixel's
// weighted error added straight to its neighbours, the kernel mirrored on rows walked right to
// left. Any difference in weights, rounding, clamping, row handling or walk shows up as a
// different index.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "DitherTesting.h"
#include "gif/color/Ditherers.h"
#include "gif/color/FixedPalettes.h"

namespace velto::test {
namespace {

// Weights by row (current row, then the three below) and column (behind 3 .. ahead 3), as the
// published kernels give them.
using TWeights = int[4][7];

struct TReferenceKernel {
  TDiffusionKind kind;
  int divisor;
  TWeights weights;
};

const TReferenceKernel kKernels[] = {
    {dkFloydSteinberg, 16, {{0, 0, 0, 0, 7, 0, 0}, {0, 0, 3, 5, 1, 0, 0}}},
    {dkStucki, 42, {{0, 0, 0, 0, 8, 4, 0}, {0, 2, 4, 8, 4, 2, 0}, {0, 1, 2, 4, 2, 1, 0}}},
    {dkSierra, 32, {{0, 0, 0, 0, 5, 3, 0}, {0, 2, 4, 5, 4, 2, 0}, {0, 0, 2, 3, 2, 0, 0}}},
    {dkJaJuNi, 48, {{0, 0, 0, 0, 7, 5, 0}, {0, 3, 5, 7, 5, 3, 0}, {0, 1, 3, 5, 3, 1, 0}}},
    {dkSteveArche,
     200,
     {{0, 0, 0, 0, 0, 32, 0}, {12, 0, 26, 0, 30, 0, 16}, {0, 12, 0, 26, 0, 12, 0}, {5, 0, 12, 0, 12, 0, 5}}},
    {dkBurkes, 32, {{0, 0, 0, 0, 8, 4, 0}, {0, 2, 4, 8, 4, 2, 0}}},
};

std::vector<int> ReferenceDither(const TReferenceKernel& kernel, const TPicture& picture, TColorLookup& lookup) {
  const int w = picture.width, h = picture.height;
  std::vector<TRgb> arrived(picture.pixels.size(), TRgb{});
  std::vector<int> indices(picture.pixels.size(), -1);
  for (int y = 0; y < h; ++y) {
    const int direction = y % 2 == 0 ? 1 : -1;
    for (int i = 0; i < w; ++i) {
      const int x = direction > 0 ? i : w - 1 - i;
      TRgb value;
      for (int c = 0; c < 3; ++c) {
        const int sum = arrived[static_cast<size_t>(y * w + x)][c];
        value[c] = std::clamp(picture.At(x, y)[c] + (sum + kernel.divisor / 2) / kernel.divisor, 0, 255);
      }
      uint8_t r, g, b;
      indices[static_cast<size_t>(y * w + x)] = lookup.MapColor(static_cast<uint8_t>(value[0]), static_cast<uint8_t>(value[1]),
                                                               static_cast<uint8_t>(value[2]), r, g, b);
      const TRgb error{value[0] - r, value[1] - g, value[2] - b};
      for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 7; ++column) {
          const int tx = x + (column - 3) * direction, ty = y + row;
          if (tx < 0 || tx >= w || ty >= h) continue;
          for (int c = 0; c < 3; ++c) arrived[static_cast<size_t>(ty * w + tx)][c] += error[c] * kernel.weights[row][column];
        }
    }
  }
  return indices;
}

TEST(DiffusionDitherers, MatchThePlainReferenceOnRandomPictures) {
  // The fast lookup over four greys makes large errors and depends on the order of its calls.
  const std::pair<const char*, std::function<std::unique_ptr<TColorLookup>()>> kLookups[] = {
      {"cube", [] { return std::make_unique<TNetscapeColorLookup>(nullptr); }},
      {"gray4", [] { return std::make_unique<TFastColorLookup>(CreateGray4Palette()); }},
      {"mono", [] { return std::make_unique<TMonochromeLookup>(nullptr); }},
  };
  for (const TReferenceKernel& kernel : kKernels) {
    for (const auto& [lookupName, makeLookup] : kLookups) {
      for (int width : {1, 2, 3, 7}) {
        for (uint32_t seed : {1u, 2u, 3u}) {
          SCOPED_TRACE(testing::Message() << "kind " << static_cast<int>(kernel.kind) << ", " << lookupName << ", width "
                                          << width << ", seed " << seed);
          const TPicture picture = Random(width, 9, seed * 100 + static_cast<uint32_t>(width));
          const std::unique_ptr<TColorLookup> lookup = makeLookup();
          const std::unique_ptr<TColorLookup> referenceLookup = makeLookup();
          const std::vector<int> got = Dither(*CreateDitherer(kernel.kind, width, *lookup), picture);
          ASSERT_EQ(got, ReferenceDither(kernel, picture, *referenceLookup));
        }
      }
    }
  }
}

}  // namespace
}  // namespace velto::test
