/*
 * Tests the quarter-turn rotation on seeded random 24-bit bitmaps. Each angle, including negative
 * ones and ones past a full turn, is checked pixel by pixel against the mapping in ExpectTurned,
 * along with the result's size and pixel format, that the result is a separate copy, and the
 * exceptions for bad angles or depths. ExpectRefused checks both the exception's type and its
 * message.
 */
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <random>
#include <vector>

#include "platform/graphics/Bitmap.h"
#include "rotate/FlipReverseRotateLibrary.h"

namespace velto {
namespace {

using Pixel = std::array<uint8_t, 3>;

// A fixed seed always gives the same pixels, so a failure can be reproduced; each call to the
// generator is cut to its low byte and written to one of the 3 * width bytes in the row.
std::unique_ptr<TBitmap> MakeRandom(int width, int height, uint32_t seed) {
  std::mt19937 random(seed);
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->SetPixelFormat(pf24bit);
  bitmap->SetSize(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < 3 * width; ++x) bitmap->ScanLine(y)[x] = uint8_t(random());
  return bitmap;
}

// Reads the three bytes of pixel x, so it needs a 24-bit layout.
Pixel At(const TBitmap& bitmap, int x, int y) {
  const uint8_t* p = bitmap.ScanLine(y) + 3 * x;
  return {p[0], p[1], p[2]};
}

// Every pixel where the quarter-turn table puts it, and the size it gives.
void ExpectTurned(const TBitmap& src, const TBitmap& dst, int quarterTurns) {
  // Width and height trade places on an odd number of turns. For a 3x2 source with one turn, pixel
  // (0,0) goes to (y, w-1-x) = (0,2) in the 2x3 result, as ThreeByTwoCorners expects.
  const int w = src.Width(), h = src.Height();
  const bool sideways = quarterTurns % 2 == 1;
  ASSERT_EQ(dst.Width(), sideways ? h : w);
  ASSERT_EQ(dst.Height(), sideways ? w : h);
  int wrong = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      int tx = x, ty = y;
      switch (quarterTurns) {
        case 1: tx = y, ty = w - 1 - x; break;
        case 2: tx = w - 1 - x, ty = h - 1 - y; break;
        case 3: tx = h - 1 - y, ty = x; break;
      }
      // The && lets wrong grow only on a mismatch, and only the first three mismatches are
      // reported, so a wholly wrong bitmap does not flood the output.
      if (At(dst, tx, ty) != At(src, x, y) && ++wrong <= 3)
        ADD_FAILURE() << "source pixel " << x << "," << y << " not at " << tx << "," << ty;
    }
  }
}

TEST(RotateBitmap, ThreeByTwoCorners) {
  auto src = MakeRandom(3, 2, 1);
  auto left = RotateBitmap(90, *src);
  ASSERT_EQ(left->Width(), 2);
  ASSERT_EQ(left->Height(), 3);
  EXPECT_EQ(At(*left, 0, 2), At(*src, 0, 0));
  auto right = RotateBitmap(270, *src);
  EXPECT_EQ(At(*right, 1, 0), At(*src, 0, 0));
  auto upside = RotateBitmap(180, *src);
  ASSERT_EQ(upside->Width(), 3);
  EXPECT_EQ(At(*upside, 2, 1), At(*src, 0, 0));
  EXPECT_EQ(At(*upside, 0, 0), At(*src, 2, 1));
}

// Sizes that are not multiples of the tile and wider or taller than several tiles.
TEST(RotateBitmap, EveryPixelWhereTheTableSays) {
  // Angles map to turns modulo 360, with negative angles turning the other way: -90 gives 3 turns
  // and 450 gives 1.
  const struct {
    int angle, quarterTurns;
  } angles[] = {{0, 0}, {90, 1}, {180, 2}, {270, 3}, {360, 0}, {450, 1}, {720, 0}, {-90, 3}, {-180, 2}, {-270, 1},
                {-360, 0}};
  for (auto [w, h] : {std::pair{54, 13}, {13, 54}, {1, 70}, {70, 1}, {97, 65}, {6, 4}, {9, 3}, {5, 8}}) {
    // The seed depends on the size, so 54x13 uses 5413 and every size gets its own pixels.
    auto src = MakeRandom(w, h, uint32_t(w * 100 + h));
    for (const auto& a : angles) {
      SCOPED_TRACE(::testing::Message() << w << "x" << h << " by " << a.angle);
      ExpectTurned(*src, *RotateBitmap(a.angle, *src), a.quarterTurns);
    }
  }
}

TEST(RotateBitmap, FourQuarterTurnsGiveTheOriginalBack) {
  auto src = MakeRandom(54, 13, 5);
  std::unique_ptr<TBitmap> turned = RotateBitmap(90, *src);
  // Together with the first call, this makes four turns of 90.
  for (int i = 0; i < 3; ++i) turned = RotateBitmap(90, *turned);
  ExpectTurned(*src, *turned, 0);
}

TEST(RotateBitmap, ResultIsANewTwentyFourBitBitmap) {
  auto src = MakeRandom(5, 4, 9);
  auto copy = RotateBitmap(0, *src);
  EXPECT_NE(copy.get(), src.get());
  EXPECT_EQ(copy->PixelFormat(), pf24bit);
  // Changing a byte in the copy leaves the source unchanged, so the two do not share pixel memory.
  copy->ScanLine(0)[0] ^= 0xFF;
  EXPECT_NE(At(*copy, 0, 0), At(*src, 0, 0));
  EXPECT_EQ(RotateBitmap(90, *src)->PixelFormat(), pf24bit);
}

// A bitmap whose format was never set has the display's depth, 24 bits here, and keeps it.
TEST(RotateBitmap, DeviceBitmapTurns) {
  TBitmap device;
  device.SetSize(4, 3);
  device.SetPixel(0, 0, 0x123456);
  auto turned = RotateBitmap(90, device);
  EXPECT_EQ(turned->PixelFormat(), pfDevice);
  // Under the table, one turn takes (0,0) of a 4x3 bitmap to (0, w-1) = (0,3).
  EXPECT_EQ(turned->Pixel(0, 3), TColor(0x123456));
}

TEST(RotateBitmap, OnePixelStaysItself) {
  auto src = MakeRandom(1, 1, 3);
  for (int angle : {0, 90, 180, 270, 360, 450, -90}) {
    SCOPED_TRACE(angle);
    auto dst = RotateBitmap(angle, *src);
    ASSERT_EQ(dst->Width(), 1);
    ASSERT_EQ(dst->Height(), 1);
    EXPECT_EQ(At(*dst, 0, 0), At(*src, 0, 0));
  }
}

void ExpectRefused(int angle, const TBitmap& bitmap, const char* message) {
  try {
    RotateBitmap(angle, bitmap);
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    // The exception must be of type EBitmapError, not just any Exception.
    EXPECT_NE(dynamic_cast<const EBitmapError*>(&e), nullptr);
    EXPECT_EQ(e.Message(), message);
  }
}

TEST(RotateBitmap, AngleThatIsNotAQuarterTurnIsRefused) {
  auto src = MakeRandom(3, 2, 4);
  for (int angle : {45, 100, 1, 89, 91, -45, -100, -1}) {
    SCOPED_TRACE(angle);
    ExpectRefused(angle, *src, "旋转90°:不能再次旋转90°");
  }
}

// The depth is tested first, so even a valid angle, or none, is refused.
TEST(RotateBitmap, OnlyTwentyFourBitBitmapsTurn) {
  // Each depth replaces a 24-bit format, so only the depth can cause the refusal.
  for (TPixelFormat format : {pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf32bit}) {
    auto src = MakeRandom(3, 2, 4);
    src->SetPixelFormat(format);
    for (int angle : {0, 90, 180, 270, 45}) {
      SCOPED_TRACE(::testing::Message() << "format " << format << ", angle " << angle);
      ExpectRefused(angle, *src, "仅24-bit 位图能旋转90°");
    }
  }
}

}  // namespace
}  // namespace velto
